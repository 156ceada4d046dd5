#pragma once
// Builds a control with its designer name as objectName() (tests and the
// screenshot switch find controls by it) and, for widgets, its hint.
#include <QObject>
#include <QString>
#include <QWidget>
#include <type_traits>

template <typename Object>
Object* named(Object* object, const char* name, const QString& hint = {})
{
    object->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QWidget, Object>)
        if (!hint.isEmpty())
            object->setToolTip(hint);
    return object;
}
