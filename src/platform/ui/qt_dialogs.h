#pragma once
// The program's Dialogs: Qt message boxes and file, colour and folder choosers,
// titled with the application name and parented to the given window.
#include "platform/ui/dialogs.h"

#include <QPointer>
#include <QWidget>

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    bool confirm(const QString& text) override;
    void warning(const QString& text) override;
    void warningYes(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;

    std::optional<QString> openFile(const QString& title, const QString& directory,
                                    const QStringList& filters) override;
    QStringList openFiles(const QString& title, const QString& directory,
                          const QStringList& filters) override;
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override;
    std::optional<QColor> color(const QColor& initial) override;
    std::optional<QString> folder(const QString& title, const QString& directory) override;

private:
    QPointer<QWidget> parent_;
};
