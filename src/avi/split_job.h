#pragma once
// SplitJob: one run of SplitAvi on a thread of its own, for the splitter
// window, which polls it. Pause holds the copy where it is (a new run starts
// from the beginning); destroying the job stops the copy, wakes a paused one,
// waits for the thread, and so leaves no output of an unfinished run.
//
// All members may be called from the window's thread while the copy runs.
#include "avi/avi_split.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class AviStreamCopy;

class SplitJob {
public:
    enum class State { Running, Completed, Failed, Stopped };

    // A copy of `source` (opened on the caller's thread) into `targets`.
    SplitJob(std::unique_ptr<AviStreamCopy> source, SplitTargets targets);
    // Starts the thread; once only.
    void start();
    ~SplitJob();
    SplitJob(const SplitJob&) = delete;
    SplitJob& operator=(const SplitJob&) = delete;

    // Holds the copy before its next packet (also before it starts).
    void pause();
    // Media time of the video written so far.
    int64_t position() const { return position_.load(); }
    State state() const;
    // Why the run failed (after State::Failed).
    QString error() const;
    // SplitWarning of a completed run (after State::Completed).
    QString warning() const;

private:
    void run();
    bool report(int64_t done);

    std::unique_ptr<AviStreamCopy> source_;
    const SplitTargets targets_;
    std::atomic<int64_t> position_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool paused_ = false;
    bool stopRequested_ = false;
    State state_ = State::Running;
    QString error_;
    QString warning_;
    std::thread thread_;
};
