// The drawing surface and the region helpers of the transition engine.
#include "transitions/transition_regions.h"
#include "transitions/transition_surface.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A one-row picture whose pixel x holds the value x + 1 (0 = untouched).
QImage numberedRow(int width)
{
    QImage picture(width, 1, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        reinterpret_cast<QRgb*>(picture.scanLine(0))[x] = 0xff000000u | uint32_t(x + 1);
    return picture;
}

QImage blank(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(0xff000000u);
    return picture;
}

// The row as the numbers of numberedRow, 0 for untouched pixels.
std::vector<int> rowValues(const QImage& picture, int y = 0)
{
    std::vector<int> values;
    for (int x = 0; x < picture.width(); ++x)
        values.push_back(int(reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x] & 0xffffff));
    return values;
}

QRegion frameRegion(int width, int height)
{
    return QRegion(0, 0, width, height);
}

} // namespace

TEST(TransitionSurface, CopiesClipAgainstBothPictures)
{
    const QImage source = numberedRow(6);
    struct Case { Box from; int to; std::vector<int> expected; };
    const Case cases[] = {
        {{0, 0, 6, 1}, 0, {1, 2, 3, 4, 5, 6}},
        {{0, 0, 6, 1}, 3, {0, 0, 0, 1, 2, 3}},   // runs off the right edge
        {{0, 0, 6, 1}, -4, {5, 6, 0, 0, 0, 0}},  // starts left of the picture
        {{-2, 0, 3, 1}, 0, {0, 0, 1, 2, 3, 0}},  // source partly outside: that part is skipped
        {{2, 0, 2, 1}, 0, {0, 0, 0, 0, 0, 0}},   // empty
    };
    for (const Case& c : cases) {
        QImage target = blank(6, 1);
        TransitionSurface(target).Copy(source, c.from, QPoint(c.to, 0));
        EXPECT_EQ(rowValues(target), c.expected) << "to " << c.to;
    }
}

TEST(TransitionSurface, PlainStretchPicksNearestPixelsAndMirrorsOnNegativeExtents)
{
    const QImage source = numberedRow(4);
    struct Case { Box from; Box to; std::vector<int> expected; };
    const Case cases[] = {
        {{0, 0, 2, 1}, {0, 0, 4, 1}, {1, 1, 2, 2, 0, 0}},
        {{0, 0, 4, 1}, {0, 0, 2, 1}, {2, 4, 0, 0, 0, 0}},        // centre sampling
        {{0, 0, 4, 1}, {5, 0, 1, 1}, {0, 4, 3, 2, 1, 0}},        // right < left: columns 1..4, mirrored
        {{0, 0, 4, 1}, {-2, 0, 6, 1}, {2, 2, 3, 3, 4, 4}},       // partly outside the target
        {{0, 0, 4, 1}, {3, 0, 3, 1}, {0, 0, 0, 0, 0, 0}},        // empty destination
        {{3, 0, 9, 1}, {0, 0, 2, 1}, {4, 4, 0, 0, 0, 0}},        // source limited to the picture
    };
    for (const Case& c : cases) {
        QImage target = blank(6, 1);
        TransitionSurface(target).Stretch(source, c.from, c.to);
        EXPECT_EQ(rowValues(target), c.expected) << c.to.left << ".." << c.to.right;
    }
}

TEST(TransitionSurface, HalftoneStretchAveragesAndMirroredStretchCoversOneExtraColumnEachSide)
{
    // Two black and two white columns shrunk to two columns: exact averages stay pure.
    QImage source(4, 1, QImage::Format_RGB32);
    const QRgb pixels[] = {0xff000000, 0xff000000, 0xffffffff, 0xffffffff};
    std::copy(std::begin(pixels), std::end(pixels), reinterpret_cast<QRgb*>(source.scanLine(0)));
    QImage target = blank(2, 1);
    TransitionSurface(target).Stretch(source, {0, 0, 4, 1}, {0, 0, 2, 1}, StretchMode::Halftone);
    EXPECT_EQ(rowValues(target), (std::vector<int>{0, 0xffffff}));

    // MirroredStretch into D = (2, 0, 4, 1) paints columns 1..4, flipped.
    QImage wide = blank(8, 3);
    QImage flat(8, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<QRgb*>(flat.scanLine(y))[x] = 0xff000000u | uint32_t(x < 4 ? 0x0000ff : 0xff0000);
    TransitionSurface surface(wide);
    MirroredStretch(surface, flat, {2, 0, 4, 3}, {0, 0, 8, 3}, MirrorAxis::LeftToRight);
    const std::vector<int> row = rowValues(wide, 1);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0xff0000); // the right half of the source comes first
    EXPECT_EQ(row[4], 0x0000ff);
    EXPECT_EQ(row[5], 0);
}

TEST(TransitionSurface, LinesStopBeforeTheirEndPoint)
{
    QImage target = blank(4, 4);
    TransitionSurface surface(target);
    surface.Line(QPoint(1, 0), QPoint(1, 4), 0xffff0000);
    surface.Line(QPoint(4, 3), QPoint(0, 3), 0xff00ff00); // right to left: (0, 3) excluded
    surface.Line(QPoint(2, 2), QPoint(2, 2), 0xff0000ff); // nothing
    EXPECT_EQ(rowValues(target, 0), (std::vector<int>{0, 0xff0000, 0, 0}));
    EXPECT_EQ(rowValues(target, 2), (std::vector<int>{0, 0xff0000, 0, 0}));
    EXPECT_EQ(rowValues(target, 3), (std::vector<int>{0, 0x00ff00, 0x00ff00, 0x00ff00}));
}

TEST(TransitionSurface, DrawThroughChangesOnlyPixelsInsideTheRegion)
{
    QImage source(5, 5, QImage::Format_RGB32);
    source.fill(0xffffffffu);
    QImage target = blank(5, 5);
    TransitionSurface(target).DrawThrough(source, RectRegion({1, 1, 3, 2}) | RectRegion({4, 4, 9, 9}));
    int changed = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            changed += target.pixel(x, y) == 0xffffffffu;
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(target.pixel(1, 1), 0xffffffffu);
    EXPECT_EQ(target.pixel(4, 4), 0xffffffffu);
}

TEST(TransitionRegions, BarsFillTheFrameAtTheirEnd)
{
    const QSize frame(23, 17);
    const QRegion whole = frameRegion(23, 17);
    // Second half complete (hx = 2W): kinds 1, 2, 4, 5 cover everything.
    for (int kind : {1, 2, 4, 5}) {
        EXPECT_EQ(BarsRegion(frame, 46, 0, kind, 0, 0) & whole, whole) << "row kind " << kind;
        EXPECT_EQ(BarsRegion(frame, 0, 34, 0, kind, 0) & whole, whole) << "column kind " << kind;
    }
    // Kind 3 covers everything at hx = W.
    EXPECT_EQ(BarsRegion(frame, 23, 17, 3, 3, 0) & whole, whole);
    // Half way (hx = W): only the even bands, from the left for kind 2.
    const QRegion even = BarsRegion(frame, 23, 0, 2, 0, 0) & whole;
    EXPECT_TRUE(even.contains(QPoint(22, 4)));
    EXPECT_FALSE(even.contains(QPoint(0, 5)));
    EXPECT_TRUE(even.contains(QPoint(0, 10)));
    // A bar within the snap distance of the edge jumps to full length.
    EXPECT_TRUE(BarsRegion(frame, 20, 0, 2, 0, 4).contains(QPoint(22, 0)));
    EXPECT_FALSE(BarsRegion(frame, 20, 0, 2, 0, 3).contains(QPoint(22, 0)));
    // Kind 1 grows from the right.
    EXPECT_EQ(BarsRegion(frame, 5, 0, 1, 0, 0) & QRegion(0, 0, 23, 5), QRegion(18, 0, 5, 5));
    EXPECT_TRUE(BarsRegion(frame, 0, 0, 0, 0, 0).isEmpty());
}

TEST(TransitionRegions, ShredsAndSpecklesAreExactOnceComplete)
{
    RandomSeed(7);
    const QSize frame(40, 24);
    const QRegion whole = frameRegion(40, 24);
    for (int kind : {1, 2, 3, 4}) {
        EXPECT_EQ(ShredRegion(frame, 40, 0, kind, 0) & whole, whole) << "row kind " << kind;
        EXPECT_EQ(ShredRegion(frame, 0, 24, 0, kind) & whole, whole) << "column kind " << kind;
    }
    // Inward from both sides meets at H - H div 2 and H div 2: with an odd
    // height the middle row stays open.
    EXPECT_EQ(ShredRegion(QSize(40, 23), 0, 23, 0, 4) & frameRegion(40, 23),
              frameRegion(40, 23) - QRegion(0, 11, 40, 1));
    for (int kind : {1, 2}) {
        EXPECT_EQ(SpeckleRegion(frame, 40, 0, kind, 0) & whole, whole) << "row kind " << kind;
        EXPECT_EQ(SpeckleRegion(frame, 0, 24, 0, kind) & whole, whole) << "column kind " << kind;
        EXPECT_EQ(SpeckleRegion(frame, 40, 0, kind, 0).rectCount(), 1) << "no speckles once complete";
    }
    // Under way, a wipe from the left keeps its base and scatters speckles only ahead of it.
    const QRegion speckled = SpeckleRegion(QSize(400, 50), 100, 0, 2, 0);
    EXPECT_TRUE(speckled.contains(QRect(0, 0, 100, 50)));
    EXPECT_TRUE((speckled & QRegion(140, 0, 260, 50)).isEmpty());
    // Shred ends jitter by less than W div 7 around the edge.
    const QRegion shred = ShredRegion(QSize(70, 50), 35, 0, 2, 0);
    EXPECT_TRUE(shred.contains(QRect(0, 0, 26, 50)));
    EXPECT_TRUE((shred & QRegion(45, 0, 25, 50)).isEmpty());
}

TEST(TransitionRegions, PolygonsSectorsAndRotation)
{
    EXPECT_TRUE(SectorRegion(50, 50, 40, -M_PI / 2, 0, 1).isEmpty()); // the centre and one point
    const QRegion quarter = SectorRegion(50, 50, 40, 0, M_PI, 2);   // points at 0 and 90 degrees
    EXPECT_TRUE(quarter.contains(QPoint(60, 60)));
    EXPECT_FALSE(quarter.contains(QPoint(40, 60)));

    const QPolygon turned = RotatePoints(QPolygon({QPoint(10, 0), QPoint(3, 4)}), 0, 0, M_PI / 2);
    EXPECT_EQ(turned.at(0), QPoint(0, 10)); // clockwise on screen: right becomes down
    EXPECT_EQ(turned.at(1), QPoint(-4, 3));

    const QRegion triangle = TriangleRegion(0, 0, 20, 0, 0, 20);
    EXPECT_TRUE(triangle.contains(QPoint(2, 2)));
    EXPECT_FALSE(triangle.contains(QPoint(15, 15)));

    // A corner ellipse bigger than the rectangle is limited to it: an ellipse.
    const QRegion round = RoundRectRegion({0, 0, 40, 20}, 400, 400);
    EXPECT_TRUE(round.contains(QPoint(20, 10)));
    EXPECT_FALSE(round.contains(QPoint(1, 1)));
    EXPECT_EQ(RoundRectRegion({0, 0, 40, 20}, 0, 0), QRegion(0, 0, 40, 20));
}

TEST(Random, StaysInRangeAndRepeatsFromASeed)
{
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-3), 0);
    RandomSeed(42);
    std::vector<int32_t> first;
    std::set<int32_t> seen;
    for (int k = 0; k < 200; ++k) {
        first.push_back(Random(7));
        ASSERT_GE(first.back(), 0);
        ASSERT_LT(first.back(), 7);
        seen.insert(first.back());
    }
    EXPECT_EQ(seen.size(), 7u);
    RandomSeed(42);
    for (int32_t value : first)
        EXPECT_EQ(Random(7), value);
}
