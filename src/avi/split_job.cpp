/*
 * Runs one SplitAvi copy on a worker thread while the window's thread pauses it, polls it and
 * finally destroys it. The worker reports progress through report(): it stores the position in the
 * atomic and blocks on the condition variable while paused. The outcome, error and warning are
 * stored only when run() ends. The destructor is the only way to stop the copy: it raises the stop
 * flag, wakes a paused worker and joins it.
 */
#include "avi/split_job.h"

#include "platform/error.h"
#include "platform/media/remux/avi_stream_copy.h"

SplitJob::SplitJob(std::unique_ptr<AviStreamCopy> source, SplitTargets targets)
    : source_(std::move(source)), targets_(std::move(targets))
{
}

void SplitJob::start()
{
    thread_ = std::thread([this] { run(); });
}

// The flag is set under the lock before notifying, so a worker about to wait in report() sees it
// and cannot miss the wake-up.
SplitJob::~SplitJob()
{
    {
        const std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SplitJob::pause()
{
    const std::lock_guard lock(mutex_);
    paused_ = true;
}

SplitJob::State SplitJob::state() const
{
    const std::lock_guard lock(mutex_);
    return state_;
}

QString SplitJob::error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

QString SplitJob::warning() const
{
    const std::lock_guard lock(mutex_);
    return warning_;
}

bool SplitJob::report(int64_t done)
{
    // The atomic is written without the lock, so the window can read the position even while the
    // worker is held in the wait below.
    position_ = done;
    std::unique_lock lock(mutex_);
    // Returning false asks SplitAvi to stop; the wait ends only when the copy is not paused or a
    // stop is requested.
    wake_.wait(lock, [this] { return !paused_ || stopRequested_; });
    return !stopRequested_;
}

void SplitJob::run()
{
    // Starts as Failed so that either catch leaves the run marked failed.
    State end = State::Failed;
    QString error;
    QString warning;
    try {
        const bool completed = SplitAvi(*source_, targets_, [this](int64_t done, int64_t) { return report(done); });
        // SplitAvi returning false means report() refused to go on, which happens only after a
        // stop request.
        end = completed ? State::Completed : State::Stopped;
        if (completed)
            warning = SplitWarning(*source_);
    } catch (const KelvaraError& failure) {
        error = failure.message();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    source_.reset();   // the source file is closed before the window hears of the end
    // State, error and warning are published together under one lock, so once state() is no longer
    // Running, error() and warning() already hold this run's texts.
    const std::lock_guard lock(mutex_);
    state_ = end;
    error_ = error;
    warning_ = warning;
}
