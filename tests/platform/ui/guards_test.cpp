// The busy cursor and the progress bar come back on every way out; the
// progress report of windows drives the bar and carries Stop to the job.
#include "platform/ui/guards.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>

TEST(Guards, RestoreCursorAndBarWhenTheOperationThrows)
{
    QProgressBar bar;
    try {
        BusyCursor busy;
        ProgressBarGuard progress(&bar, 10);
        EXPECT_EQ(bar.maximum(), 10);
        progress.setValue(4);
        EXPECT_EQ(bar.value(), 4);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bar.value(), 0);
}

TEST(Guards, NestedBusyCursorsUnwindInOrder)
{
    {
        BusyCursor outer;
        {
            BusyCursor inner;
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The report is what a window hands a long job: the bar follows done of
// total, and the answer is "go on" until the Stop flag is set. Events run
// inside each report, so a Stop press waiting in the queue is heard at once.
TEST(Guards, BarProgressReportMovesTheBarAndHearsStop)
{
    QProgressBar bar;
    bool stop = false;
    {
        ProgressBarGuard guard(&bar, 0);
        const ProgressReport report = BarProgressReport(guard, &stop);
        EXPECT_TRUE(report(3, 10));
        EXPECT_EQ(bar.maximum(), 10);
        EXPECT_EQ(bar.value(), 3);
        EXPECT_TRUE(report(7, 20)) << "a job may learn its total as it goes";
        EXPECT_EQ(bar.maximum(), 20);
        EXPECT_EQ(bar.value(), 7);
        EXPECT_TRUE(report(int64_t(1) << 40, int64_t(1) << 41)) << "counts beyond the bar's range";
        EXPECT_EQ(bar.maximum(), std::numeric_limits<int>::max());
        EXPECT_EQ(bar.value(), std::numeric_limits<int>::max());

        QTimer::singleShot(0, [&stop] { stop = true; }); // the Stop button, pressed while the job runs
        EXPECT_FALSE(report(8, 20));
        EXPECT_FALSE(report(9, 20)) << "stop stays stop";
    }
    EXPECT_EQ(bar.value(), 0);

    ProgressBarGuard guard(&bar, 4);
    EXPECT_TRUE(BarProgressReport(guard)(2, 4)) << "without a stop flag the job always goes on";
    EXPECT_EQ(bar.value(), 2);
}

// The window holding the bar may close while its job runs: the guard and the
// report leave the freed bar alone (the asan preset sees any touch) and the
// job still hears whether to go on.
TEST(Guards, ReportsGoOnWhenTheBarIsGone)
{
    auto bar = std::make_unique<QProgressBar>();
    bool stop = false;
    ProgressBarGuard guard(bar.get(), 5);
    const ProgressReport report = BarProgressReport(guard, &stop);
    bar.reset();
    guard.setValue(3);
    guard.setMaximum(9);
    EXPECT_TRUE(report(4, 5));
    stop = true;
    EXPECT_FALSE(report(5, 5));
}

// A job that borrows the bar's range: positions scale to the bar's maximum,
// the range stays, and the bar is back at 0 afterwards.
TEST(Guards, ScaledReportKeepsTheRangeTheBarHas)
{
    QProgressBar bar;
    bar.setRange(0, 100);
    {
        ProgressBarGuard progress(&bar);
        const ProgressReport report = ScaledBarProgressReport(progress);
        EXPECT_TRUE(report(1, 3));
        EXPECT_EQ(bar.value(), 33);
        EXPECT_TRUE(report(3, 3));
        EXPECT_EQ(bar.value(), 100);
        bar.setValue(40);
        EXPECT_TRUE(report(0, 0)) << "a total of 0 leaves the bar where it is";
        EXPECT_EQ(bar.value(), 40);
        EXPECT_EQ(bar.maximum(), 100);
    }
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.maximum(), 100);
}
