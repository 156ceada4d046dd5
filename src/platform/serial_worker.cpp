/*
 * Runs submitted jobs in order on one background thread. Callers and the worker share a job deque,
 * a running flag and the first error under one mutex; one condition variable wakes all waiters on
 * any change.
 */
#include "platform/serial_worker.h"

#include <algorithm>

SerialWorker::SerialWorker(int maxWaiting)
    : maxWaiting_(size_t(std::max(1, maxWaiting)))
    , thread_([this] { run(); })
{
}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void SerialWorker::submit(std::function<int()> job)
{
    std::unique_lock lock(mutex_);
    // Blocks while the queue is full; once an error is kept, returns without queuing the job.
    changed_.wait(lock, [this] { return jobs_.size() < maxWaiting_ || error_ < 0; });
    if (error_ < 0)
        return;
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

int SerialWorker::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
    return error_;
}

int SerialWorker::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void SerialWorker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        std::function<int()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        // Stays kJobThrew when the job throws.
        int result = kJobThrew;
        try {
            result = job();
        } catch (...) {
        }
        lock.lock();
        running_ = false;
        // Only the first error is kept, and the jobs queued behind it are dropped.
        if (result < 0 && error_ == 0) {
            error_ = result;
            jobs_.clear();
        }
        changed_.notify_all();
    }
}
