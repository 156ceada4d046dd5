#include "platform/ui/running_job.h"

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

QList<RunningJob*> jobsIn(const QWidget* window)
{
    return window ? window->findChildren<RunningJob*>() : QList<RunningJob*>();
}

bool isEscape(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

} // namespace

RunningJob::RunningJob(QWidget* window, QString name) : QObject(window), window_(window), name_(std::move(name))
{
    // Escape goes to whichever control of the window has the focus, and a
    // dialog would take it as "close": the job hears it first.
    qApp->installEventFilter(this);
    if (window) {
        for (JobStopButton* button : window->findChildren<JobStopButton*>()) {
            if (button->window() == window) {
                setStopButton(button);
                break;
            }
        }
    }
}

RunningJob::~RunningJob()
{
    qApp->removeEventFilter(this);
    releaseStopButton();
    // Out of the window first, so that the close below no longer finds it.
    setParent(nullptr);
    for (const QPointer<QWidget>& window : std::exchange(closeWhenDone_, {})) {
        if (window && jobsIn(window).isEmpty())
            window->close();
    }
}

void RunningJob::requestStop()
{
    if (stop_)
        return;
    stop_ = true;
    if (stopButton_.button)
        stopButton_.button->setEnabled(false);
    emit stopping();
}

void RunningJob::setStopButton(QAbstractButton* button)
{
    releaseStopButton();
    if (!button)
        return;
    stopButton_.button = button;
    stopButton_.wasVisible = !button->isHidden();
    stopButton_.wasEnabled = button->isEnabled();
    stopButton_.pressed = connect(button, &QAbstractButton::clicked, this, &RunningJob::requestStop);
    button->setEnabled(!stop_);
    button->show();
}

void RunningJob::releaseStopButton()
{
    disconnect(stopButton_.pressed);
    if (QAbstractButton* button = stopButton_.button) {
        button->setEnabled(stopButton_.wasEnabled);
        button->setVisible(stopButton_.wasVisible);
    }
    stopButton_ = {};
}

void RunningJob::stopThenClose(QWidget* window)
{
    if (window && !closeWhenDone_.contains(window))
        closeWhenDone_.append(window);
    requestStop();
}

RunningJob* RunningJob::in(const QWidget* window)
{
    const QList<RunningJob*> jobs = jobsIn(window);
    return jobs.isEmpty() ? nullptr : jobs.last();
}

bool RunningJob::eventFilter(QObject* watched, QEvent* event)
{
    if (!window_ || !watched->isWidgetType() || !isEscape(event))
        return false;
    if (static_cast<QWidget*>(watched)->window() != window_)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut of the window takes it: it comes back
        // as a key press.
        event->accept();
        return true;
    }
    requestStop();
    return true;
}

bool CloseAfterRunningJob(QWidget* window, QCloseEvent* event, Dialogs& dialogs)
{
    const QList<RunningJob*> jobs = jobsIn(window);
    if (jobs.isEmpty())
        return true;
    event->ignore();
    // A job already stopping needs no question: the window closes after it.
    const bool stopping = std::all_of(jobs.begin(), jobs.end(),
                                      [](const RunningJob* job) { return job->stopRequested(); });
    if (!stopping && !dialogs.confirm(QStringLiteral("Stop %1?").arg(jobs.last()->name())))
        return false;
    if (jobsIn(window).isEmpty()) {
        // It ended while the question was open: nothing to wait for.
        event->accept();
        return true;
    }
    StopJobsThenClose(window);
    return false;
}

void StopJobsThenClose(QWidget* window)
{
    const QList<RunningJob*> jobs = jobsIn(window);
    if (jobs.isEmpty()) {
        window->close();
        return;
    }
    for (RunningJob* job : jobs)
        job->stopThenClose(window);
}

JobStopButton::JobStopButton(QWidget* parent) : QPushButton(QStringLiteral("Stop"), parent)
{
    hide();
}
