#pragma once
// Every message box and file, colour and folder dialog of the program goes
// through this interface. The program uses QtDialogs; tests use a scripted
// implementation that records each text and answers from a queue.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// A save-file request: the dialog opens on `filterIndex` (1-based entry of
// `filters`) and reports the entry the user chose.
struct SaveFileRequest {
    QString title;
    QString directory;
    QString fileName;      // proposed name
    QStringList filters;   // "Description (*.ext)" entries
    int filterIndex = 1;   // 1-based
};

struct SaveFileAnswer {
    QString path;
    int filterIndex = 1;   // 1-based entry the user chose
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Yes/No question; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // Warning with an OK button.
    virtual void warning(const QString& text) = 0;
    // Warning with a single Yes button.
    virtual void warningYes(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // The standard error box for a raised error.
    virtual void error(const QString& text) = 0;

    // File choosers; nullopt / empty when cancelled.
    virtual std::optional<QString> openFile(const QString& title, const QString& directory,
                                            const QStringList& filters) = 0;
    virtual QStringList openFiles(const QString& title, const QString& directory,
                                  const QStringList& filters) = 0;
    virtual std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) = 0;
    virtual std::optional<QColor> color(const QColor& initial) = 0;
    virtual std::optional<QString> folder(const QString& title, const QString& directory) = 0;
};
