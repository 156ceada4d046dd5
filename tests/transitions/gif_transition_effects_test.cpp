// The 24 GIF transition effects. The oracles decide pixel by pixel which
// picture (and which pixel of it) a step shows, straight from the effects'
// definitions and with floating-point rounding, so they share neither the
// rectangle copies nor the integer rounding of the code they check.
#include "platform/random.h"
#include "test_support.h"
#include "transitions/gif_transition_effects.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr int n = kGifTransitionIntervals;

int roundTenths(int parts, int length)
{
    // parts * length / 10 is exact at the halves, so nearbyint's
    // halves-to-even decides them.
    return static_cast<int>(std::nearbyint(parts * length / 10.0));
}

int truncTenths(int parts, int length)
{
    return static_cast<int>(std::trunc(parts * length / 10.0));
}

struct Scene {
    QImage a;
    QImage b;
    QRgb background;
    int w() const { return a.width(); }
    int h() const { return a.height(); }
    QRgb A(int x, int y) const { return a.pixel(x, y); }
    QRgb B(int x, int y) const { return b.pixel(x, y); }
};

Scene makeScene(int w, int h)
{
    return Scene{test::patternImage(w, h, 11).convertToFormat(QImage::Format_RGB32),
                 test::patternImage(w, h, 12).convertToFormat(QImage::Format_RGB32), qRgb(40, 90, 200)};
}

// round(wx * x / 10 + wy * y / 10) channel by channel.
QRgb blend(QRgb x, QRgb y, int wx, int wy)
{
    const auto channel = [&](int cx, int cy) { return static_cast<int>(std::nearbyint((wx * cx + wy * cy) / 10.0)); };
    return qRgb(channel(qRed(x), qRed(y)), channel(qGreen(x), qGreen(y)), channel(qBlue(x), qBlue(y)));
}

struct Window {
    int left, top, width, height;
    bool holds(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

Window centred(const Scene& s, int part)
{
    const int cx = s.w() / 2;
    const int cy = s.h() / 2;
    return Window{cx - truncTenths(part, cx), cy - truncTenths(part, cy), truncTenths(part, s.w()),
                  truncTenths(part, s.h())};
}

// Plain stretching: each window pixel shows the source pixel under its centre.
QRgb stretched(const QImage& source, const Window& window, int x, int y)
{
    const int sx = static_cast<int>(std::floor((x - window.left + 0.5) * source.width() / window.width));
    const int sy = static_cast<int>(std::floor((y - window.top + 0.5) * source.height() / window.height));
    return source.pixel(sx, sy);
}

// B shows at a pixel once any step up to i has copied B there in place.
template <typename Covered>
QRgb accumulated(const Scene& s, int i, int x, int y, Covered covered)
{
    for (int k = 1; k <= i; ++k) {
        if (covered(k))
            return s.B(x, y);
    }
    return s.A(x, y);
}

using Oracle = QRgb (*)(const Scene& s, int i, int x, int y);

struct KindOracle {
    GifTransitionKind kind;
    Oracle expected;
};

const KindOracle kOracles[] = {
    {0, [](const Scene& s, int i, int x, int y) { return blend(s.A(x, y), s.B(x, y), n - i, i); }},
    {1, [](const Scene& s, int i, int x, int y) {
         return i <= 5 ? blend(s.A(x, y), s.background, (5 - i) * 2, i * 2)
                       : blend(s.background, s.B(x, y), (n - i) * 2, (i - 5) * 2);
     }},
    {2, [](const Scene& s, int i, int x, int y) {
         return accumulated(s, i, x, y, [&](int k) { return x < truncTenths(k, s.w()); });
     }},
    {3, [](const Scene& s, int i, int x, int y) {
         return accumulated(s, i, x, y, [&](int k) {
             const int left = roundTenths(n - k, s.w());
             return x >= left && x < left + roundTenths(k, s.w());
         });
     }},
    {4, [](const Scene& s, int i, int x, int y) {
         return accumulated(s, i, x, y, [&](int k) { return y < roundTenths(k, s.h()); });
     }},
    {5, [](const Scene& s, int i, int x, int y) {
         return accumulated(s, i, x, y, [&](int k) {
             const int top = roundTenths(n - k, s.h());
             return y >= top && y < top + roundTenths(k, s.h());
         });
     }},
    // The corner kinds: B's corner at (±dx, ±dy); each step covers what the
    // earlier ones painted, the rest is still A.
    {6, [](const Scene& s, int i, int x, int y) {
         const int dx = truncTenths(n - i, s.w()), dy = truncTenths(n - i, s.h());
         return x + dx < s.w() && y + dy < s.h() ? s.B(x + dx, y + dy) : s.A(x, y);
     }},
    {7, [](const Scene& s, int i, int x, int y) {
         const int dx = truncTenths(n - i, s.w()), dy = truncTenths(n - i, s.h());
         return x >= dx && y + dy < s.h() ? s.B(x - dx, y + dy) : s.A(x, y);
     }},
    {8, [](const Scene& s, int i, int x, int y) {
         const int dx = truncTenths(n - i, s.w()), dy = truncTenths(n - i, s.h());
         return x + dx < s.w() && y >= dy ? s.B(x + dx, y - dy) : s.A(x, y);
     }},
    {9, [](const Scene& s, int i, int x, int y) {
         const int dx = truncTenths(n - i, s.w()), dy = truncTenths(n - i, s.h());
         return x >= dx && y >= dy ? s.B(x - dx, y - dy) : s.A(x, y);
     }},
    {10, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(i, s.w());
         return x < k ? s.B(s.w() - k + x, y) : s.A(x - k, y);
     }},
    {11, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(i, s.w());
         return x < k ? s.B(x, y) : s.A(x - k, y);
     }},
    {12, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(n - i, s.w());
         return x < k ? s.A(s.w() - k + x, y) : s.B(x - k, y);
     }},
    {13, [](const Scene& s, int i, int x, int y) {
         const int k = roundTenths(n - i, s.w());
         return x < k ? s.A(x, y) : s.B(x - k, y);
     }},
    {14, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(i, s.h());
         return y < k ? s.B(x, s.h() - k + y) : s.A(x, y - k);
     }},
    {15, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(i, s.h());
         return y < k ? s.B(x, y) : s.A(x, y - k);
     }},
    {16, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(n - i, s.h());
         return y < k ? s.A(x, s.h() - k + y) : s.B(x, y - k);
     }},
    {17, [](const Scene& s, int i, int x, int y) {
         const int k = truncTenths(n - i, s.h());
         return y < k ? s.A(x, s.h() - k + y) : s.B(x, y);
     }},
    {20, [](const Scene& s, int i, int x, int y) {
         return accumulated(s, i, x, y, [&](int k) { return centred(s, k).holds(x, y); });
     }},
    {21, [](const Scene& s, int i, int x, int y) { return centred(s, n - i).holds(x, y) ? s.A(x, y) : s.B(x, y); }},
    // The latest window that holds the pixel decides.
    {22, [](const Scene& s, int i, int x, int y) {
         for (int k = i; k >= 1; --k) {
             if (centred(s, k).holds(x, y))
                 return stretched(s.b, centred(s, k), x, y);
         }
         return s.A(x, y);
     }},
    {23, [](const Scene& s, int i, int x, int y) {
         const Window window = centred(s, n - i);
         return window.holds(x, y) ? stretched(s.a, window, x, y) : s.B(x, y);
     }},
};

QImage expectedStep(const Scene& s, Oracle oracle, int i)
{
    QImage picture(s.w(), s.h(), QImage::Format_RGB32);
    for (int y = 0; y < s.h(); ++y) {
        for (int x = 0; x < s.w(); ++x)
            picture.setPixel(x, y, oracle(s, i, x, y));
    }
    return picture;
}

// Steps 1 .. 9 of one kind on fresh canvases.
std::vector<QImage> renderSteps(const QImage& a, const QImage& b, QRgb background, GifTransitionKind kind)
{
    std::vector<QImage> frames;
    RenderGifTransition(a, b, QColor(background), 1, n - 1, [kind] { return kind; },
                        [&](int, const QImage& frame) {
                            frames.push_back(frame);
                            return true;
                        });
    return frames;
}

QImage solid(int w, int h, QRgb colour)
{
    QImage picture(w, h, QImage::Format_RGB888);
    picture.fill(QColor(colour));
    return picture;
}

} // namespace

TEST(GifTransitionEffects, EveryKindPaintsWhatItsDefinitionSays)
{
    // Odd sizes put the halves of the rounded kinds and the clipped edges to work.
    const QSize sizes[] = {{100, 50}, {15, 7}, {33, 20}, {1, 1}, {2, 9}};
    for (const QSize size : sizes) {
        const Scene scene = makeScene(size.width(), size.height());
        for (const KindOracle& oracle : kOracles) {
            const std::vector<QImage> frames = renderSteps(scene.a, scene.b, scene.background, oracle.kind);
            ASSERT_EQ(frames.size(), size_t(9));
            for (int i = 1; i <= 9; ++i) {
                EXPECT_EQ(test::imageDifference(expectedStep(scene, oracle.expected, i), frames[size_t(i - 1)]), "")
                    << GifTransitionNames().at(oracle.kind).toStdString() << " at " << size.width() << "x"
                    << size.height() << ", step " << i;
            }
        }
    }
}

TEST(GifTransitionEffects, WorkedExamples)
{
    // CrossDissolve from 0 to 255: 25.5, 76.5, 127.5, 178.5 and 229.5 go to the even neighbour.
    const std::vector<QImage> dissolve = renderSteps(solid(4, 3, qRgb(0, 0, 0)), solid(4, 3, qRgb(255, 255, 255)),
                                                     qRgb(0, 0, 0), 0);
    const int expectedLevels[] = {26, 51, 76, 102, 128, 153, 178, 204, 230};
    for (int i = 1; i <= 9; ++i) {
        const int level = expectedLevels[i - 1];
        EXPECT_EQ(test::imageDifference(solid(4, 3, qRgb(level, level, level)), dissolve[size_t(i - 1)]), "")
            << "step " << i;
    }

    // FadeOutIn: step 5 is the background and nothing else.
    const Scene scene = makeScene(20, 10);
    EXPECT_EQ(test::imageDifference(solid(20, 10, scene.background),
                                    renderSteps(scene.a, scene.b, scene.background, 1)[4]), "");

    // LeftRight at 100 x 50: B in columns 0 .. 10 i - 1, A elsewhere.
    const Scene wide = makeScene(100, 50);
    const std::vector<QImage> leftRight = renderSteps(wide.a, wide.b, wide.background, 2);
    for (int i = 1; i <= 9; ++i) {
        QImage expected = wide.a.copy();
        QPainter(&expected).drawImage(QPoint(0, 0), wide.b, QRect(0, 0, 10 * i, 50));
        EXPECT_EQ(test::imageDifference(expected, leftRight[size_t(i - 1)]), "") << "step " << i;
    }

    // RightLeft at W = 15, step 5 alone: x0 = round(7.5) = 8 and w = 8, so
    // columns 8 .. 14 take B and the ninth column falls off the canvas.
    const Scene narrow = makeScene(15, 4);
    GifTransitionCanvases canvases = MakeGifTransitionCanvases(narrow.a, narrow.b, QColor(narrow.background));
    ApplyGifTransitionStep(canvases, 3, 5);
    QImage expected = narrow.a.copy();
    QPainter(&expected).drawImage(QPoint(8, 0), narrow.b, QRect(8, 0, 7, 4));
    EXPECT_EQ(test::imageDifference(expected, canvases.D), "");
}

TEST(GifTransitionEffects, RandomKindsDrawOnlyThePicksTheirGrowingTotalOwes)
{
    // 37 x 29 leaves partial 8 x 8 blocks at the right and bottom edges.
    const Scene scene = makeScene(37, 29);
    const int w = scene.w();
    const int h = scene.h();
    struct RandomKind {
        GifTransitionKind kind;
        int64_t perStep;  // the total after step i is round(perStep * i * i / 10)
    };
    for (const RandomKind random : {RandomKind{18, w}, RandomKind{19, int64_t(w) * h / 64}}) {
        // Replay the draws in the order the effect makes them.
        RandomSeed(4242);
        std::vector<std::set<std::pair<int, int>>> fromB(10);
        int64_t tally = 0;
        for (int i = 1; i <= 9; ++i) {
            fromB[size_t(i)] = fromB[size_t(i - 1)];
            const auto total = static_cast<int64_t>(std::nearbyint(random.perStep * i * i / 10.0));
            const int64_t due = total - tally;
            tally = total;
            if (random.kind == 18) {
                for (int y = 0; y < h; ++y) {
                    for (int64_t k = 0; k < due; ++k)
                        fromB[size_t(i)].insert({Random(w), y});
                }
                continue;
            }
            for (int64_t k = 0; k < due; ++k) {
                const int left = Random(w) & ~7;
                const int top = Random(h) & ~7;
                for (int y = top; y < std::min(top + 8, h); ++y) {
                    for (int x = left; x < std::min(left + 8, w); ++x)
                        fromB[size_t(i)].insert({x, y});
                }
            }
        }

        RandomSeed(4242);
        GifTransitionCanvases canvases = MakeGifTransitionCanvases(scene.a, scene.b, QColor(scene.background));
        for (int i = 1; i <= 9; ++i) {
            ApplyGifTransitionStep(canvases, random.kind, i);
            QImage expected = scene.a.copy();
            for (const auto& [x, y] : fromB[size_t(i)])
                expected.setPixel(x, y, scene.B(x, y));
            EXPECT_EQ(test::imageDifference(expected, canvases.D), "") << "kind " << random.kind << ", step " << i;
        }
        // After step 9: 8.1 picks per column in every row, or 8.1 times the blocks.
        EXPECT_EQ(canvases.tally, static_cast<int64_t>(std::nearbyint(random.perStep * 81 / 10.0)))
            << "kind " << random.kind;
    }
}

TEST(GifTransitionEffects, ListOrderAndAnEmptyChoice)
{
    const QStringList names = GifTransitionNames();
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.first(), "CrossDissolve");
    EXPECT_EQ(names.at(18), "RandomPoints");
    EXPECT_EQ(names.last(), "CenterZoom2");

    // No entry chosen (-1) leaves the picture as the last step drew it.
    const Scene scene = makeScene(12, 8);
    GifTransitionCanvases canvases = MakeGifTransitionCanvases(scene.a, scene.b, QColor(scene.background));
    ApplyGifTransitionStep(canvases, 2, 5);
    const QImage before = canvases.D.copy();
    ApplyGifTransitionStep(canvases, -1, 6);
    EXPECT_EQ(test::imageDifference(before, canvases.D), "");
}
