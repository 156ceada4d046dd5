// The random and degenerate sides of the region helpers used by the region
// kinds: the jitter of the shreds and the speckles stays within its zone and
// stops once the bands are complete; a one-point fan encloses nothing.
#include "transitions/transition_regions.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr QSize kFrame(70, 45);

// Along each row (or each column) of the frame, the covered run that starts
// at the frame's edge: [0, end), or (start, W] for passes from the far side.
// Returns -1 where a row's covered pixels are not one run touching that edge.
int runFromNearEdge(const QRegion& region, int line, bool columns)
{
    const int length = columns ? kFrame.height() : kFrame.width();
    int end = 0;
    while (end < length && region.contains(columns ? QPoint(line, end) : QPoint(end, line)))
        ++end;
    for (int k = end; k < length; ++k) {
        if (region.contains(columns ? QPoint(line, k) : QPoint(k, line)))
            return -1;
    }
    return end;
}

QRegion frameOf(const QRegion& region)
{
    return region & QRegion(0, 0, kFrame.width(), kFrame.height());
}

} // namespace

TEST(TransitionRegionHelpers, SectorOfOneStepEnclosesNothing)
{
    for (const double start : {-std::numbers::pi / 2, 0.0, 1.0}) {
        for (const int r : {0, 1, 50, 1102})
            EXPECT_TRUE(SectorRegion(960, 540, r, start, start + 0.1, 1).isEmpty()) << r << " " << start;
    }
    EXPECT_FALSE(SectorRegion(50, 50, 40, 0, std::numbers::pi, 2).isEmpty());
}

// Once hx reaches W (or vy reaches H) the bands are complete: no jitter, the
// same region whatever the random sequence, covering the frame.
TEST(TransitionRegionHelpers, ShredsAndSpecklesAreFixedOnceComplete)
{
    for (const int kind : {1, 2, 3}) {
        for (const int extra : {0, 9}) {
            struct Builder { const char* name; QRegion (*build)(QSize, int, int, int, int); };
            for (const Builder& helper : {Builder{"shreds", ShredRegion}, Builder{"speckles", SpeckleRegion}}) {
                if (helper.build == SpeckleRegion && kind == 3)
                    continue; // speckles know only the two edges
                const int hx = kFrame.width() + extra, vy = kFrame.height() + extra;
                RandomSeed(1);
                const QRegion rows = helper.build(kFrame, hx, 0, kind, 0);
                const QRegion columns = helper.build(kFrame, 0, vy, 0, kind);
                RandomSeed(2);
                EXPECT_EQ(helper.build(kFrame, hx, 0, kind, 0), rows) << helper.name << " kind " << kind;
                EXPECT_EQ(helper.build(kFrame, 0, vy, 0, kind), columns) << helper.name << " kind " << kind;
                EXPECT_EQ(frameOf(rows), QRegion(0, 0, kFrame.width(), kFrame.height())) << helper.name << kind;
                EXPECT_EQ(frameOf(columns), QRegion(0, 0, kFrame.width(), kFrame.height())) << helper.name << kind;
            }
        }
    }
}

// Before that the shred ends are jittered by less than W div 7 (H div 7) on
// either side of the reach, and differ from one random sequence to the next.
TEST(TransitionRegionHelpers, ShredEndsJitterWithinASeventh)
{
    struct Pass { bool columns; int length; };
    for (const Pass pass : {Pass{false, kFrame.width()}, Pass{true, kFrame.height()}}) {
        const int reach = pass.length / 2;
        const int c = pass.length / 7;
        const int lines = pass.columns ? kFrame.width() : kFrame.height();
        RandomSeed(5);
        const QRegion first = pass.columns ? ShredRegion(kFrame, 0, reach, 0, 2) : ShredRegion(kFrame, reach, 0, 2, 0);
        const QRegion second = pass.columns ? ShredRegion(kFrame, 0, reach, 0, 2) : ShredRegion(kFrame, reach, 0, 2, 0);
        EXPECT_NE(first, second);
        for (int line = 0; line < lines; ++line) {
            const int end = runFromNearEdge(first, line, pass.columns);
            EXPECT_GT(end, reach - c) << line;
            EXPECT_LT(end, reach + c) << line;
        }
    }
}

// Speckles: the wipe's base is always covered, squares lie only in the zone
// of W div 10 (H div 10) ahead of the edge, and some are placed.
TEST(TransitionRegionHelpers, SpecklesStayInTheirZoneAheadOfTheEdge)
{
    const QSize frame(400, 300);
    const int hx = 150;
    const int zone = frame.width() / 10;
    RandomSeed(9);
    for (const int kind : {1, 2}) {
        const QRegion region = SpeckleRegion(frame, hx, 0, kind, 0);
        // Columns measured from the edge the wipe starts at.
        const auto at = [&](int distance, int y) {
            return region.contains(QPoint(kind == 1 ? frame.width() - 1 - distance : distance, y));
        };
        int speckles = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int d = 0; d < frame.width(); ++d) {
                if (d < hx)
                    ASSERT_TRUE(at(d, y)) << "kind " << kind << " base at " << d << ", " << y;
                else if (d >= hx + zone)
                    ASSERT_FALSE(at(d, y)) << "kind " << kind << " beyond the zone at " << d << ", " << y;
                else
                    speckles += at(d, y);
            }
        }
        EXPECT_GT(speckles, 0) << "kind " << kind;
        EXPECT_LT(speckles, zone * frame.height() / 2) << "kind " << kind;
    }
}
