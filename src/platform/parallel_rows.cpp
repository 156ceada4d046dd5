/*
 * Runs row bands on the global QThreadPool; the calling thread runs band 0 itself, then waits on a
 * latch that each other band counts down.
 */
#include "platform/parallel_rows.h"

#include <QThreadPool>
#include <algorithm>
#include <latch>

void ForEachRowBand(int rows, int minRowsPerBand, const std::function<void(int, int)>& body)
{
    if (rows <= 0)
        return;
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int byWork = rows / std::max(1, minRowsPerBand);
    const int bands = std::clamp(byWork, 1, std::max(1, pool.maxThreadCount()));
    if (bands == 1) {
        body(0, rows);
        return;
    }
    std::latch done(bands - 1);
    // Computed in 64 bits so rows × band cannot overflow; 10 rows in 3 bands start at 0, 3 and 6.
    auto bandStart = [rows, bands](int band) { return static_cast<int>(int64_t(rows) * band / bands); };
    for (int band = 1; band < bands; ++band) {
        const int first = bandStart(band);
        const int end = bandStart(band + 1);
        // Capturing body and done by reference is sound because done.wait() returns only after
        // every task has finished.
        auto task = [&body, &done, first, end] {
            body(first, end);
            done.count_down();
        };
        if (!pool.tryStart(task))
            task();
    }
    body(0, bandStart(1));
    done.wait();
}
