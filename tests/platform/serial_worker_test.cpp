#include "platform/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(SerialWorker, RunsJobsInOrderAndWaitSeesThemAllDone)
{
    std::vector<int> order;   // written by the worker only, read after wait()
    SerialWorker worker(2);
    for (int i = 0; i < 50; ++i)
        worker.submit([&order, i] {
            order.push_back(i);
            return 0;
        });
    EXPECT_EQ(worker.wait(), 0);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

// The first failure is kept; nothing after it runs, whether it was waiting
// or given later. A throwing job counts as a failure too.
TEST(SerialWorker, FirstFailureStopsTheJobsAfterIt)
{
    for (const bool throws : {false, true}) {
        std::atomic<int> ran{0};
        SerialWorker worker(1);
        worker.submit([&ran] { return ++ran, 0; });
        worker.submit([&ran, throws]() -> int {
            ++ran;
            if (throws)
                throw std::runtime_error("broken");
            return -28;
        });
        for (int i = 0; i < 5; ++i)
            worker.submit([&ran] { return ++ran, 0; });
        const int expected = throws ? SerialWorker::kJobThrew : -28;
        EXPECT_EQ(worker.wait(), expected);
        EXPECT_EQ(worker.error(), expected);
        EXPECT_EQ(ran.load(), 2);
    }
}
