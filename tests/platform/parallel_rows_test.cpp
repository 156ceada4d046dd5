#include "platform/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// Every row must be visited exactly once, whether the job is split or not,
// including row counts that do not divide evenly into bands.
TEST(ForEachRowBand, VisitsEveryRowOnce)
{
    struct Case {
        int rows;
        int minRowsPerBand;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{1080, 64}, Case{1081, 64}, Case{100, 1000},
                         Case{5, 0}}) {
        std::vector<std::atomic<int>> visits(static_cast<size_t>(c.rows));
        ForEachRowBand(c.rows, c.minRowsPerBand, [&](int first, int end) {
            ASSERT_LE(0, first);
            ASSERT_LE(first, end);
            ASSERT_LE(end, c.rows);
            for (int row = first; row < end; ++row)
                visits[size_t(row)].fetch_add(1);
        });
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(visits[size_t(row)].load(), 1) << "rows " << c.rows << " row " << row;
    }
}
