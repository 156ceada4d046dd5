// The kinds drawn through a clip region (77..145, 154..159): what their
// regions cover at the end and at a few telling steps, that they never touch
// memory outside the picture, and the kinds drawn as a cross fade.
#include "transitions/transition_catalogue.h"
#include "transitions/transition_engine.h"
#include "platform/random.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

namespace {

constexpr QRgb kOld = 0xff000000;
constexpr QRgb kNew = 0xffffffff;

bool drawnAsCrossFade(int kind)
{
    return kind == 109 || kind == 110 || kind == 154 || kind == 155;
}

std::vector<int> regionKinds()
{
    std::vector<int> kinds;
    for (const TransitionCatalogueEntry& row : RegionKindEntries()) {
        if (!drawnAsCrossFade(row.kind))
            kinds.push_back(row.kind);
    }
    return kinds;
}

QImage solid(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Renders only step a of b of the kind onto a black outgoing picture with a
// white incoming one, so white marks the step's region.
QImage regionOfStep(QSize size, int kind, int a, int b)
{
    TransitionEngine engine;
    engine.Resize(size.width(), size.height());
    engine.BeginTransition(nullptr, solid(size, kNew), kOld);
    engine.RenderTransitionStep(a, b, uint32_t(kind));
    return engine.TransitionImage;
}

using Mask = std::function<bool(int x, int y)>;

// "" when the white pixels of the picture are exactly those of the mask,
// otherwise the first pixel that differs.
std::string maskDifference(const QImage& picture, const Mask& expectedNew)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool isNew = picture.pixel(x, y) == kNew;
            if (isNew != expectedNew(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                       + (isNew ? "new" : "old");
        }
    }
    return "";
}

const Mask everything = [](int, int) { return true; };
const Mask nothing = [](int, int) { return false; };

} // namespace

// At the last step every region kind shows the incoming picture wherever its
// end state covers the frame. On even sizes that is the whole frame, except
// for the sweeps, whose fan stops one step short (tested below).
TEST(TransitionRegionKinds, EndStateCoversEvenFrames)
{
    for (const QSize size : {QSize(64, 48), QSize(200, 150), QSize(48, 64), QSize(2, 2), QSize(320, 240)}) {
        for (const int kind : regionKinds()) {
            if (kind == 137 || kind == 138)
                continue;
            for (const int b : {1, 7}) {
                EXPECT_EQ(maskDifference(regionOfStep(size, kind, b, b), everything), "")
                    << "kind " << kind << " at " << size.width() << "x" << size.height() << ", b = " << b;
            }
        }
    }
}

// Halving an odd width or height rounds down, which leaves one line of the
// old picture in a few end states: the inward shreds meet one pixel short of
// the centre line, and the turned rectangle and star end one pixel short of
// the far edges.
TEST(TransitionRegionKinds, EndStateOnOddFramesKeepsTheRoundedOffLine)
{
    const int W = 33, H = 21, cx = W / 2, cy = H / 2;
    struct Case { int kind; Mask expected; };
    const Case cases[] = {
        {103, [=](int x, int y) { return x != cx || y != cy; }},
        {105, [=](int, int y) { return y != cy; }},
        {106, [=](int x, int) { return x != cx; }},
        {140, [=](int x, int y) { return x != W - 1 && y != H - 1; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskDifference(regionOfStep(QSize(W, H), c.kind, 5, 5), c.expected), "") << "kind " << c.kind;

    // 141's star ends a pixel short at two corners; 137 and 138 are below.
    const std::set<int> checked{103, 105, 106, 140, 137, 138, 141};
    for (const int kind : regionKinds()) {
        if (checked.count(kind) == 0) {
            EXPECT_EQ(maskDifference(regionOfStep(QSize(W, H), kind, 5, 5), everything), "") << "kind " << kind;
        }
    }
}

// The sweep's fan has one point per per-cent and its last edge lies one step
// (3.6 degrees) short of the full turn: a thin wedge next to twelve o'clock
// keeps the old picture, on the left for the clockwise sweep and on the right
// for the counter-clockwise one. The chords between the fan's points also
// shave the corners that lie on its circle.
TEST(TransitionRegionKinds, SweepsEndOneStepShortOfTwelveOClock)
{
    const int W = 200, H = 150, cx = W / 2, cy = H / 2;
    const double r = std::ceil(std::hypot(cx, cy));
    for (const int direction : {1, -1}) {
        const int kind = direction == 1 ? 137 : 138;
        const QImage picture = regionOfStep(QSize(W, H), kind, 100, 100);
        int wedge = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (picture.pixel(x, y) == kNew)
                    continue;
                // Clockwise angle from twelve o'clock, in degrees.
                const double angle = std::atan2(double(x - cx), double(cy - y)) * 180 / std::numbers::pi;
                const bool inWedge = direction == 1 ? angle <= 0.5 && angle >= -4.5 : angle >= -0.5 && angle <= 4.5;
                const bool onRim = std::hypot(x - cx, y - cy) > r * std::cos(1.8 * std::numbers::pi / 180) - 1;
                EXPECT_TRUE(inWedge || onRim) << "kind " << kind << " old pixel at (" << x << ", " << y << ")";
                wedge += inWedge;
            }
        }
        EXPECT_GT(wedge, cy) << "kind " << kind; // the wedge reaches from the centre to the top edge
    }
}

// Regions at steps where their exact shape is easy to state.
TEST(TransitionRegionKinds, RegionsOfTellingSteps)
{
    struct Case {
        const char* what;
        int kind, a, b, W, H;
        Mask expected;
    };
    const Case cases[] = {
        // P = 50: 2pw = W, 2ph = H, so exactly the triangle above the diagonal
        // from (W, 0) to (0, H), pixels sampled at their top-left corner.
        {"diagonal wipe at half way", 131, 1, 2, 64, 48, [](int x, int y) { return x * 48 + y * 64 < 64 * 48; }},
        // P = 1: the fan is the centre and one point, which encloses nothing.
        {"clockwise sweep at P = 1", 137, 1, 100, 64, 48, nothing},
        {"counter-clockwise sweep at P = 1", 138, 1, 100, 64, 48, nothing},
        // P = 10, W = 100: pw = 10, so blinds one pixel wide every 10 pixels.
        {"uneven blinds from left, P = 10", 156, 1, 10, 100, 80, [](int x, int) { return x % 10 == 0; }},
        {"uneven blinds from right, P = 10", 157, 1, 10, 100, 80, [](int x, int) { return x % 10 == 9; }},
        // ph = 8 gives blinds 10 * 8 div 100 = 0 rows thick: nothing yet.
        {"uneven blinds from top, P = 10", 158, 1, 10, 100, 80, nothing},
        {"uneven blinds from bottom, P = 50", 159, 1, 2, 100, 80,
         [](int, int y) { return (79 - y) % 40 < 20; }},
        // P = 25, W = 64: pw = 16, hx = 32, u = 18 does not snap; the even
        // bands of 5 rows grow from the left to 32.
        {"bars from left, first half", 81, 1, 4, 64, 48, [](int x, int y) { return (y / 5) % 2 == 0 && x < 32; }},
        // P = 75: hx = 96 > W, so the even bands are full and the odd bands
        // have grown from the left to hx - W = 32.
        {"bars from left, second half", 81, 3, 4, 64, 48, [](int x, int y) { return (y / 5) % 2 == 0 || x < 32; }},
        // Bounce: the odd bands come back from the right in the second half.
        {"bars left then right, second half", 85, 3, 4, 64, 48,
         [](int x, int y) { return (y / 5) % 2 == 0 || x >= 32; }},
        // Both sides without snapping, P = 25: odd bands from the left, even
        // bands from the right, pw = 16 long.
        {"bars from both sides", 89, 1, 4, 64, 48,
         [](int x, int y) { return (y / 5) % 2 == 1 ? x < 16 : x >= 48; }},
        // Crisscross from bottom left and top right: the intersection of the
        // bars from the bottom right with those from the top left.
        // Crisscross from bottom left and top right, P = 25: bars from the
        // bottom right (rows x >= 32, columns y >= 24) meet those from the top
        // left (rows x < 32, columns y < 24) only where a row bar of one
        // crosses a column bar of the other.
        {"crisscross from bottom left and top right, P = 25", 130, 1, 4, 64, 48,
         [](int x, int y) {
             const bool evenRow = (y / 5) % 2 == 0, evenColumn = (x / 5) % 2 == 0;
             return evenRow && evenColumn && ((x >= 32) != (y >= 24));
         }},
        // P = 75: both have filled their even bands; in the odd bands one grows
        // to x >= 32 (y >= 24) and the other to x < 32 (y < 24).
        {"crisscross from bottom left and top right, P = 75", 130, 3, 4, 64, 48,
         [](int x, int y) {
             const bool evenRow = (y / 5) % 2 == 0, evenColumn = (x / 5) % 2 == 0;
             return evenRow || evenColumn || ((x >= 32) != (y >= 24));
         }},
        // Circular wipe from the centre at P = 100, W = 200, H = 150: the
        // rounded rectangle (-100, -75, 300, 225; 360, 270) holds the frame.
        {"circular wipe from centre, end", 115, 3, 3, 200, 150, everything},
        // The rounded rectangle of kind 116 has shrunk to nothing at the end.
        {"circular wipe to centre, end", 116, 3, 3, 200, 150, everything},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskDifference(regionOfStep(QSize(c.W, c.H), c.kind, c.a, c.b), c.expected), "") << c.what;
}

// A circular wipe is round: at half way the ellipse of kind 115 reaches the
// middle of every edge but not the frame's corners.
TEST(TransitionRegionKinds, CircularWipeFromCentreIsAnEllipseAtHalfWay)
{
    // P = 50, W = 200, H = 150: pw = 100, ph = 75, the rectangle is the frame
    // and its corners are rounded by a 180 x 135 ellipse.
    const QImage picture = regionOfStep(QSize(200, 150), 115, 1, 2);
    EXPECT_EQ(picture.pixel(100, 0), kNew);
    EXPECT_EQ(picture.pixel(0, 75), kNew);
    EXPECT_EQ(picture.pixel(199, 75), kNew);
    EXPECT_EQ(picture.pixel(100, 149), kNew);
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 149), QPoint(199, 149), QPoint(10, 8)})
        EXPECT_EQ(picture.pixel(corner), kOld) << corner.x() << ", " << corner.y();
}

TEST(TransitionRegionKinds, CrossFadeKindsGiveTheFramesOfKindOne)
{
    const QImage outgoing = test::patternImage(23, 17, 3);
    const QImage incoming = test::patternImage(23, 17, 4);
    for (const int kind : {109, 110, 154, 155}) {
        TransitionEngine engine, reference;
        for (TransitionEngine* e : {&engine, &reference}) {
            e->Resize(23, 17);
            e->BeginTransition(&outgoing, incoming, kOld);
        }
        for (int a = 1; a <= 5; ++a) {
            engine.RenderTransitionStep(a, 5, uint32_t(kind));
            reference.RenderTransitionStep(a, 5, 1);
            EXPECT_EQ(test::imageDifference(reference.TransitionImage, engine.TransitionImage), "")
                << "kind " << kind << " step " << a;
        }
    }
}

namespace {

// TransitionImage placed inside a larger block of memory whose margins (four
// pixels left and right of every row, two rows above and below) hold a known
// word, so a write outside the picture shows up as a changed margin.
class GuardedOutput {
public:
    static constexpr uint32_t kGuard = 0x5a5aa5a5;
    static constexpr int kSide = 4;
    static constexpr int kRows = 2;

    GuardedOutput(TransitionEngine& engine, const QImage& content)
        : width_(content.width()), stride_(content.width() + 2 * kSide),
          memory_(size_t(stride_) * size_t(content.height() + 2 * kRows), kGuard)
    {
        uchar* first = reinterpret_cast<uchar*>(memory_.data() + kRows * stride_ + kSide);
        engine.TransitionImage = QImage(first, content.width(), content.height(), stride_ * 4, QImage::Format_RGB32);
        for (int y = 0; y < content.height(); ++y)
            std::memcpy(engine.TransitionImage.scanLine(y), content.constScanLine(y), size_t(width_) * 4);
        inside_ = first;
    }

    // True when no margin word changed.
    bool marginsIntact() const
    {
        const int rows = int(memory_.size()) / stride_;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < stride_; ++x) {
                const bool margin = y < kRows || y >= rows - kRows || x < kSide || x >= kSide + width_;
                if (margin && memory_[size_t(y * stride_ + x)] != kGuard)
                    return false;
            }
        }
        return true;
    }

    const uchar* inside() const { return inside_; }

private:
    int width_;
    int stride_;
    std::vector<uint32_t> memory_;
    const uchar* inside_ = nullptr;
};

} // namespace

// Tiny and odd frames: every step of every region kind stays inside the
// picture and leaves each pixel either old or new.
TEST(TransitionRegionKinds, TinyAndOddFramesStayInsideThePicture)
{
    RandomSeed(11);
    const QSize sizes[] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 3}, {3, 2}, {3, 3}, {5, 3}, {7, 11}};
    for (const QSize size : sizes) {
        const QImage outgoing = test::patternImage(size.width(), size.height(), 21).convertToFormat(QImage::Format_RGB32);
        const QImage incoming = test::patternImage(size.width(), size.height(), 22).convertToFormat(QImage::Format_RGB32);
        for (const TransitionCatalogueEntry& row : RegionKindEntries()) {
            for (const int b : {1, 2, 3, 200}) {
                TransitionEngine engine;
                engine.Resize(size.width(), size.height());
                engine.BeginTransition(&outgoing, incoming, kOld);
                GuardedOutput guarded(engine, outgoing);
                for (int a = 1; a <= b; ++a)
                    engine.RenderTransitionStep(a, b, uint32_t(row.kind));
                const std::string where = "kind " + std::to_string(row.kind) + " at " + std::to_string(size.width())
                                          + "x" + std::to_string(size.height()) + ", b = " + std::to_string(b);
                ASSERT_EQ(engine.TransitionImage.constBits(), guarded.inside()) << where;
                ASSERT_TRUE(guarded.marginsIntact()) << where;
                if (drawnAsCrossFade(row.kind))
                    continue;
                for (int y = 0; y < size.height(); ++y) {
                    for (int x = 0; x < size.width(); ++x) {
                        const QRgb p = engine.TransitionImage.pixel(x, y);
                        ASSERT_TRUE(p == outgoing.pixel(x, y) || p == incoming.pixel(x, y)) << where;
                    }
                }
            }
        }
    }
}
