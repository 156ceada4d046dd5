// "Resizes all images" and "Rotates all images" on frame files, and what they
// tell their progress report.
#include "frames/batch_frames.h"
#include "frames/work_bitmap.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using Reports = std::vector<std::pair<int64_t, int64_t>>;   // (done, total) per report

// Each test gets its own scratch folder and an empty list of progress reports.
class BatchFramesTest : public ::testing::Test {
protected:
    // Frames g0 … g(n-1) of 8 × 6 pixels, each its own pattern.
    QStringList makeFrames(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << dir.file(QStringLiteral("g%1.bmp").arg(i));
            // Seeds start at 1 so that no two frames share a pattern.
            WriteWorkBitmap(test::patternImage(8, 6, quint32(i + 1)), paths.back());
        }
        return paths;
    }

    // The callback logs every (done, total) pair and returns false only when done equals
    // stopBefore. Since done starts at 0, the default of -1 never stops a run.
    ProgressReport recorder(int64_t stopBefore = -1)
    {
        return [this, stopBefore](int64_t done, int64_t total) {
            reports.emplace_back(done, total);
            return done != stopBefore;
        };
    }

    test::ScratchDir dir;
    Reports reports;
};

TEST_F(BatchFramesTest, ResizeRewritesEveryFileAndSkipsMissingOnes)
{
    const QStringList paths = makeFrames(4);
    // The missing frame still counts toward the total of 3 in the reports.
    QFile::remove(paths[2]);
    ResizeFrameFiles(paths, QSize(5, 9), false, recorder());
    for (const int i : {0, 1, 3})
        EXPECT_EQ(ReadWorkBitmap(paths[i]).size(), QSize(5, 9)) << "frame " << i;
    EXPECT_FALSE(QFile::exists(paths[2])) << "a missing frame stays missing";
    EXPECT_EQ(reports, (Reports{{0, 3}, {1, 3}, {2, 3}, {3, 3}})) << "before each frame, of count - 1";
}

TEST_F(BatchFramesTest, RotateTurnsQuarterTurnsExactly)
{
    const QStringList paths = makeFrames(1);
    const QImage before = ReadWorkBitmap(paths[0]);
    RotateFrameFiles(paths, 90, recorder());
    const QImage after = ReadWorkBitmap(paths[0]);
    ASSERT_EQ(after.size(), QSize(6, 8));
    // Counter-clockwise: the top-right corner comes to the top left.
    EXPECT_EQ(after.pixel(0, 0), before.pixel(7, 0));
    // The bottom-left corner (0, 5) comes to the bottom right (5, 7).
    EXPECT_EQ(after.pixel(5, 7), before.pixel(0, 5));
    EXPECT_EQ(reports, (Reports{{0, 0}})) << "a single frame still reports, with nothing to scale by";
}

TEST_F(BatchFramesTest, AStopLeavesTheFramesFromThereOnAsTheyWere)
{
    const QStringList paths = makeFrames(3);
    const QImage third = ReadWorkBitmap(paths[2]);
    // Returning false at done == 2 stops the run before the third frame, so only frames 0 and 1
    // are resized.
    ResizeFrameFiles(paths, QSize(4, 4), true, recorder(2));
    EXPECT_EQ(ReadWorkBitmap(paths[1]).size(), QSize(4, 4));
    EXPECT_EQ(test::imageDifference(third, ReadWorkBitmap(paths[2])), "");
    // The report that stops the run is logged too, and none follow it.
    EXPECT_EQ(reports, (Reports{{0, 2}, {1, 2}, {2, 2}}));
}

} // namespace
