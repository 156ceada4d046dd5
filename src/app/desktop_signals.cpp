#include "app/desktop_signals.h"

#include "platform/error.h"
#include "platform/ui/running_job.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

// The write end of the pipe, for the handler: a signal handler can reach
// nothing else. Set while a TerminationSignals exists.
volatile sig_atomic_t gSignalPipe = -1;

extern "C" void writeSignalToPipe(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe, &number, 1);
    errno = savedErrno;
}

QList<RunningJob*> runningJobs()
{
    QList<RunningJob*> jobs;
    for (QWidget* window : QApplication::topLevelWidgets())
        jobs += window->findChildren<RunningJob*>();
    return jobs;
}

// Closes the windows once no job runs; called again as each job ends.
void closeWhenIdle(const QPointer<QWidget>& mainWindow, int exitCode)
{
    if (!runningJobs().isEmpty())
        return;
    // Child windows first: a modal one holds the main window's command.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != mainWindow && window->isVisible())
            window->close();
    }
    if (mainWindow)
        mainWindow->close();
    QCoreApplication::exit(exitCode);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw KelvaraError(QStringLiteral("The signal pipe could not be made: ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
    gSignalPipe = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    gSignalPipe = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::readPipe()
{
    unsigned char number = 0;
    while (::read(pipe_[0], &number, 1) == 1) {
        if (received_ != 0)
            continue;
        received_ = number;
        emit arrived(number);
    }
}

void EndProgramAfterJobs(QWidget& mainWindow, int exitCode)
{
    const QPointer<QWidget> main(&mainWindow);
    for (RunningJob* job : runningJobs()) {
        // Queued: the check runs once the job's handler is back in a loop.
        QObject::connect(job, &QObject::destroyed, &mainWindow,
                         [main, exitCode] { closeWhenIdle(main, exitCode); }, Qt::QueuedConnection);
    }
    // A job stopped for a close abandons what it was writing: the files are
    // left as they were before it started. Each window goes when its jobs
    // have ended; the main window waits for those of all its windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != main && window->isVisible())
            StopJobsThenClose(window);
    }
    StopJobsThenClose(&mainWindow);
    closeWhenIdle(main, exitCode);
}

bool SilenceableDialogs::confirm(const QString& text)
{
    if (!silent_)
        return shown_.confirm(text);
    log(text + QStringLiteral(" (No)"));
    return false;
}

void SilenceableDialogs::warning(const QString& text)
{
    silent_ ? log(text) : shown_.warning(text);
}

void SilenceableDialogs::warningYes(const QString& text)
{
    silent_ ? log(text) : shown_.warningYes(text);
}

void SilenceableDialogs::information(const QString& text)
{
    silent_ ? log(text) : shown_.information(text);
}

void SilenceableDialogs::error(const QString& text)
{
    silent_ ? log(text) : shown_.error(text);
}

std::optional<QString> SilenceableDialogs::openFile(const QString& title, const QString& directory,
                                                    const QStringList& filters)
{
    return silent_ ? std::nullopt : shown_.openFile(title, directory, filters);
}

QStringList SilenceableDialogs::openFiles(const QString& title, const QString& directory, const QStringList& filters)
{
    return silent_ ? QStringList() : shown_.openFiles(title, directory, filters);
}

std::optional<SaveFileAnswer> SilenceableDialogs::saveFile(const SaveFileRequest& request)
{
    return silent_ ? std::nullopt : shown_.saveFile(request);
}

std::optional<QColor> SilenceableDialogs::color(const QColor& initial)
{
    return silent_ ? std::nullopt : shown_.color(initial);
}

std::optional<QString> SilenceableDialogs::folder(const QString& title, const QString& directory)
{
    return silent_ ? std::nullopt : shown_.folder(title, directory);
}

void SilenceableDialogs::log(const QString& text) const
{
    std::fprintf(stderr, "kelvara: %s\n", qPrintable(text));
}
