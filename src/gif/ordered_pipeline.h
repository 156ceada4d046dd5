#pragma once
// Runs independent jobs on several threads and hands their results over in
// job order, with a bounded number of results in flight.
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Each worker thread makes its own producer with makeProducer() and calls it
// for the jobs it takes; consume(i, result) runs on the calling thread for
// i = 0, 1, ... in order and answers whether to go on. At most `window`
// results exist at once. The first exception, in job order, stops the run and
// is rethrown after the workers have stopped; later jobs are abandoned, as
// they are when consume answers false. Returns false when consume stopped the
// run, true when every result was consumed. threads <= 1 runs everything on
// the caller's thread.
template <class Result>
bool RunOrdered(int count, int threads, int window, const std::function<std::function<Result(int)>()>& makeProducer,
                const std::function<bool(int, Result&)>& consume)
{
    if (threads <= 1) {
        const std::function<Result(int)> produce = makeProducer();
        for (int i = 0; i < count; ++i) {
            Result result = produce(i);
            if (!consume(i, result))
                return false;
        }
        return true;
    }

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<int, Slot> done;
        int nextJob = 0;
        int nextConsumed = 0;
        bool stop = false;
    } shared;

    auto work = [&] {
        std::function<Result(int)> produce;
        try {
            produce = makeProducer();
        } catch (...) {
            produce = [error = std::current_exception()](int) -> Result { std::rethrow_exception(error); };
        }
        for (;;) {
            int job;
            {
                std::unique_lock lock(shared.mutex);
                shared.changed.wait(lock, [&] {
                    return shared.stop || shared.nextJob >= count || shared.nextJob < shared.nextConsumed + window;
                });
                if (shared.stop || shared.nextJob >= count)
                    return;
                job = shared.nextJob++;
            }
            Slot slot;
            try {
                slot.result.emplace(produce(job));
            } catch (...) {
                slot.error = std::current_exception();
            }
            std::lock_guard lock(shared.mutex);
            shared.done.emplace(job, std::move(slot));
            shared.changed.notify_all();
        }
    };

    // Stops and joins the workers on every way out of this function.
    struct Workers {
        Shared& shared;
        std::vector<std::jthread> threads;
        ~Workers()
        {
            {
                std::lock_guard lock(shared.mutex);
                shared.stop = true;
            }
            shared.changed.notify_all();
            threads.clear();
        }
    } workers{shared, {}};
    for (int t = 0; t < threads; ++t)
        workers.threads.emplace_back(work);

    for (int i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.done.count(i) > 0; });
            auto entry = shared.done.find(i);
            slot = std::move(entry->second);
            shared.done.erase(entry);
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        if (!consume(i, *slot.result))
            return false;
        {
            std::lock_guard lock(shared.mutex);
            shared.nextConsumed = i + 1;
        }
        shared.changed.notify_all();
    }
    return true;
}
