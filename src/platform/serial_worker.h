#pragma once
// A thread of its own that runs jobs one after another, in the order they
// were given, while the caller goes on: the caller prepares the next piece of
// work while the worker does the last. A job returns 0 or a negative error
// code; after the first error the jobs still waiting and those given later
// are skipped, and the code is kept for the caller to report. A job that
// throws fails with kJobThrew.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialWorker {
public:
    static constexpr int kJobThrew = -1;

    // At most `maxWaiting` jobs wait besides the one running; submit blocks
    // until there is room, which bounds the memory the jobs hold.
    explicit SerialWorker(int maxWaiting = 1);
    // Finishes the running job, drops the waiting ones and stops the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void submit(std::function<int()> job);

    // Waits until every job given so far has run (or was skipped); returns
    // the first error, 0 if none.
    int wait();

    // The first error so far, without waiting.
    int error() const;

private:
    void run();

    const size_t maxWaiting_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<int()>> jobs_;
    bool running_ = false;   // a job is being run outside the lock
    bool stopping_ = false;
    int error_ = 0;
    std::thread thread_;     // last: started once everything above exists
};
