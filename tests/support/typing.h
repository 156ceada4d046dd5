#pragma once
// Typing into a window's number field as a user does: the field's text
// selected, then the keys, one by one.
#include <QAbstractSpinBox>
#include <QTest>

namespace test {

inline void typeInto(QAbstractSpinBox* field, const QString& keys)
{
    field->selectAll();
    QTest::keyClicks(field, keys);
}

} // namespace test
