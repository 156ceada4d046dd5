#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl-C in the terminal, a logout, `kill`) end
// the desktop program as closing its windows would, without questions: the
// signal is the answer. Every running job is asked to stop and cleans up
// after itself as a stop does (temporaries removed, earlier files kept);
// once none runs, every window closes, the main window last (it deletes the
// work folder), and the event loops end so that the program can exit with
// 128 + the signal's number, as other programs do.
//
// The handler itself only writes the signal's number into a pipe; the rest
// runs on the event loop when that pipe turns readable.
#include "platform/ui/dialogs.h"

#include <QObject>
#include <memory>

class QSocketNotifier;
class QWidget;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers of the three signals (one instance at a time).
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signal's number; 0 while none arrived.
    int received() const { return received_; }

signals:
    // The first of the signals arrived (later ones add nothing).
    void arrived(int signal);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

// Stops every job in the program's windows and, once none runs, closes every
// window (`mainWindow` last) and ends the event loops with `exitCode`.
void EndProgramAfterJobs(QWidget& mainWindow, int exitCode);

// The program's Dialogs until silence(); afterwards nothing more is shown:
// questions get the cautious answer and messages go to stderr, since nobody
// is there to answer once the program was told to end.
class SilenceableDialogs final : public Dialogs {
public:
    explicit SilenceableDialogs(Dialogs& shown) : shown_(shown) {}
    void silence() { silent_ = true; }

    bool confirm(const QString& text) override;
    void warning(const QString& text) override;
    void warningYes(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& directory,
                                    const QStringList& filters) override;
    QStringList openFiles(const QString& title, const QString& directory, const QStringList& filters) override;
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override;
    std::optional<QColor> color(const QColor& initial) override;
    std::optional<QString> folder(const QString& title, const QString& directory) override;

private:
    void log(const QString& text) const;

    Dialogs& shown_;
    bool silent_ = false;
};
