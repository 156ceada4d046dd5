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
