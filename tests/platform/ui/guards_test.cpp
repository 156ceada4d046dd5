// The busy cursor and the progress bar come back on every way out.
#include "platform/ui/guards.h"

#include <QApplication>
#include <gtest/gtest.h>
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

TEST(Guards, BarThatIsGoneIsLeftAlone)
{
    auto* bar = new QProgressBar;
    ProgressBarGuard progress(bar, 5);
    delete bar;
    progress.setValue(3);  // must not touch freed memory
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
