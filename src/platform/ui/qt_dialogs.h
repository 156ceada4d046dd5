#pragma once
// The program's Dialogs: Qt message boxes and file, colour and folder choosers,
// titled with the application name and parented to the given window.
#include "platform/ui/dialogs.h"

#include <QPointer>
#include <QWidget>
#include <map>

// The folder each file chooser (told apart by its title) last chose from in
// this run: a chooser opened without a folder starts there again, as users
// of desktop programs expect, instead of in the folder the program started in.
class RecentFolders {
public:
    QString startFolder(const QString& title, const QString& requested) const;
    void remember(const QString& title, const QString& chosenPath);

private:
    std::map<QString, QString> folders_;
};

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
    // The window a dialog opens over: a dialog already open, else a window
    // that stays on top (the dialog would open hidden behind it otherwise),
    // else the window the user works in, else the given parent.
    QWidget* owner() const;

    QPointer<QWidget> parent_;
    RecentFolders recent_;
};
