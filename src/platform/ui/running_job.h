#pragma once
// A long job that a window runs in a loop that lets events through (see
// BarProgressReport). While the job runs, a RunningJob lives as a child object
// of its window, so that:
// - closing the window, or any window it belongs to (the main window), can
//   find the job and ask "Stop <name>?" instead of pulling the folder or the
//   window out from under it (CloseAfterRunningJob);
// - Escape pressed anywhere in the window asks the job to stop;
// - the job hears a stop through stopRequested() or stopFlag().
// The window keeps no list and nothing global holds the job: it is found by
// walking the window's children. Create it on the handler's stack, before the
// guards of the job, so that it ends last; a job on a thread of its own is
// held by its window for as long as it runs and polled for stopRequested().
// The window must outlive it (its close waits for the job, so it does).
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

class Dialogs;
class QAbstractButton;
class QCloseEvent;
class QWidget;

class RunningJob : public QObject {
    Q_OBJECT
public:
    // `name` as the question shows it: "Write AVI" asks "Stop Write AVI?".
    RunningJob(QWidget* window, QString name);
    // Closes the windows that waited for the job, now, each one when no other
    // job runs in it any more.
    ~RunningJob() override;
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

    const QString& name() const { return name_; }
    QWidget* window() const { return window_; }
    bool stopRequested() const { return stop_; }
    void requestStop();
    // A close waits for the job: it is stopping so that its window can go,
    // and a report of what it did would only hold the close up.
    bool closing() const { return !closeWhenDone_.isEmpty(); }
    // For BarProgressReport(bar, job.stopFlag()); valid for the job's lifetime.
    const bool* stopFlag() const { return &stop_; }
    // The window's own Stop or Cancel of this job: shown and enabled while the
    // job runs (disabled once it is stopping), a press stops the job, and it is
    // put back as it was when the job ends. Without one, the job takes the
    // window's JobStopButton, if it has one.
    void setStopButton(QAbstractButton* button);

    // Asks the job to stop and to close `window` once every job in it has
    // ended (used by a close that was answered Yes, and by the signals).
    void stopThenClose(QWidget* window);

    // The job running in this window or in one of its child windows (the
    // innermost when jobs nest), or null.
    static RunningJob* in(const QWidget* window);

signals:
    // Emitted once, on the first request (a Stop button may show it).
    void stopping();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct StopButton {
        QPointer<QAbstractButton> button;
        bool wasVisible = false;
        bool wasEnabled = false;
        QMetaObject::Connection pressed;
    };
    void releaseStopButton();

    QPointer<QWidget> window_;
    QString name_;
    bool stop_ = false;
    QList<QPointer<QWidget>> closeWhenDone_;  // in the order the closes came
    StopButton stopButton_;
};

// A "Stop" for the jobs of a window that has no button of its own for them
// (the main window's, beside its progress bar): hidden until a job of its
// window runs.
class JobStopButton : public QPushButton {
    Q_OBJECT
public:
    explicit JobStopButton(QWidget* parent = nullptr);
};

// For closeEvent: true when no job runs in `window` (the close may go on).
// Otherwise asks "Stop <name>?" (no question when the jobs are stopping
// already); Yes requests the stop of every job in the window and closes the
// window once they have ended. Either answer ignores this close event and the
// function returns false, unless the jobs ended while the question was open.
bool CloseAfterRunningJob(QWidget* window, QCloseEvent* event, Dialogs& dialogs);

// Without a question (a signal is the answer): stops every job in `window`
// and closes it once they have ended; closes it at once when none runs.
void StopJobsThenClose(QWidget* window);
