// RenderTransitionStep over the catalogue of pixel and rectangle kinds.
#include "transitions/transition_catalogue.h"
#include "transitions/transition_engine.h"
#include "transitions/transition_kinds.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

// Every prepared engine uses this opaque background. Its blue, green and red bytes are the g of
// the blend formulas below.
constexpr QRgb kBackground = 0xff345678;

QImage solid(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// An engine of the given size with two distinct pattern pictures prepared.
TransitionEngine preparedEngine(QSize size, quint32 seed = 1)
{
    // The incoming picture's seed is 100 above the outgoing one's, so the two patterns differ and
    // a pixel's source can be told apart.
    TransitionEngine engine;
    engine.Resize(size.width(), size.height());
    const QImage outgoing = test::patternImage(size.width(), size.height(), seed);
    const QImage incoming = test::patternImage(size.width(), size.height(), seed + 100);
    engine.BeginTransition(&outgoing, incoming, kBackground);
    return engine;
}

// Renders steps 1 .. last of b.
void renderSteps(TransitionEngine& engine, int32_t b, uint32_t kind, int32_t last)
{
    // Steps run in order on one engine because some kinds carry state from step to step, such as
    // the PointsPlaced tally of the random kinds.
    for (int32_t a = 1; a <= last; ++a)
        engine.RenderTransitionStep(a, b, kind);
}

QRgb pixelAt(const QImage& picture, int x, int y)
{
    // Reads the 32-bit word straight from the scan line, so the picture must have a 32-bit format.
    // Forcing the alpha byte to 0xff lets pixels compare by colour alone.
    return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x] | 0xff000000u;
}

bool isPlainKind(uint32_t kind)
{
    // Covers kinds 0 .. 76 and 146 .. 153; the last-step test checks only these.
    return kind <= 76 || (kind >= 146 && kind <= 153);
}

} // namespace

// Every kind below TransitionKindCount must have an entry with its own number and a draw function,
// except kind 0, which has none. Families are checked only for kinds inside the listed ranges, and
// 160 must find no entry.
TEST(TransitionCatalogue, HasOneRowPerKindWithTheFamilyOfItsRange)
{
    struct Range { int first, last; TransitionFamily family; };
    const Range ranges[] = {
        {1, 4, TransitionFamily::PixelBlend},        {5, 12, TransitionFamily::EdgeWipe},
        {17, 24, TransitionFamily::RowPush},         {31, 48, TransitionFamily::StretchingExpand},
        {74, 76, TransitionFamily::Quarters},        {109, 110, TransitionFamily::DrawnAsCrossFade},
        {154, 155, TransitionFamily::DrawnAsCrossFade}, {146, 153, TransitionFamily::PushAndSlideOut},
        {156, 159, TransitionFamily::UnevenBlinds},
    };
    for (int kind = 0; kind < TransitionKindCount; ++kind) {
        const TransitionCatalogueEntry* entry = TransitionCatalogueLookup(uint32_t(kind));
        ASSERT_NE(entry, nullptr) << kind;
        EXPECT_EQ(entry->kind, kind);
        EXPECT_EQ(entry->draw != nullptr, kind != 0) << kind;
        for (const Range& range : ranges) {
            if (kind >= range.first && kind <= range.last) {
                EXPECT_EQ(entry->family, range.family) << kind;
            }
        }
    }
    EXPECT_EQ(TransitionCatalogueLookup(160), nullptr);
}

TEST(TransitionEngine, KindsWithoutDrawingAndInvalidStepsLeaveTheOutputUnchanged)
{
    struct Case { uint32_t kind; int32_t a, b; };
    // The first four cases are kinds with no drawing. The rest are drawn kinds given a step
    // outside 1 <= a <= b, including b = 0 and negative steps.
    const Case cases[] = {{0, 1, 1},   {160, 1, 1}, {161, 3, 4}, {UINT_MAX, 1, 2},             // no drawing
                          {1, 0, 4},   {1, 5, 4},   {5, 1, 0},   {5, -1, -1}};                  // not 1 <= a <= b
    for (const Case& c : cases) {
        TransitionEngine engine = preparedEngine(QSize(9, 7));
        // A third pattern replaces the output, so any write at all shows up as a difference from
        // before.
        engine.TransitionImage = test::patternImage(9, 7, 55).convertToFormat(QImage::Format_RGB32);
        const QImage before = engine.TransitionImage.copy();
        engine.RenderTransitionStep(c.a, c.b, c.kind);
        EXPECT_EQ(test::imageDifference(before, engine.TransitionImage), "")
            << "kind " << c.kind << " step " << c.a << "/" << c.b;
    }
}

// Each blended byte is the two floating quotients of the formula added and
// then rounded halves-to-even; check the table-driven blend byte by byte.
TEST(TransitionEngine, BlendsRoundEveryByteLikeTheFormula)
{
    auto reference = [](uint32_t kind, int a, int b, int o, int i, int g) -> int {
        switch (kind) {
        case 1: return int(Round(double((b - a) * o) / b + double(a * i) / b));
        case 2: return int(Round(double((b - a) * o) / b + double(a * g) / b));
        case 3: return int(Round(double((b - a) * g) / b + double(a * i) / b));
        default: {
            const int h = b / 2;
            if (a < h)
                return int(Round((b / 2.0 - a) * o * 2 / b + double(2 * a * g) / b));
            if (a == h)
                return g;
            return int(Round(double(2 * (b - a) * g) / b + (a - b / 2.0) * i * 2 / b));
        }
        }
    };
    auto checkEveryByte = [&](QSize size, uint32_t kind, int a, int b) {
        // The seed changes with a and b, so every checked step blends its own pair of pictures.
        TransitionEngine engine = preparedEngine(size, uint32_t(a * 31 + b));
        engine.RenderTransitionStep(a, b, kind);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb o = pixelAt(engine.OutgoingImage, x, y);
                const QRgb i = pixelAt(engine.IncomingImage, x, y);
                const QRgb out = pixelAt(engine.TransitionImage, x, y);
                // Shifts 0, 8 and 16 pick out blue, green and red; alpha is not compared.
                for (int shift : {0, 8, 16}) {
                    const int expected = reference(kind, a, b, int(o >> shift & 0xff), int(i >> shift & 0xff),
                                                   int(kBackground >> shift & 0xff));
                    ASSERT_EQ(int(out >> shift & 0xff), expected)
                        << "kind " << kind << " step " << a << "/" << b << " at " << x << "," << y;
                }
            }
        }
    };
    // The tall picture is blended in row bands on several threads.
    for (const QSize size : {QSize(17, 9), QSize(3, 301)}) {
        for (uint32_t kind : {1u, 2u, 3u, 4u}) {
            for (int b : {1, 2, 3, 4, 5, 7, 10, 255}) {
                // The stride max(1, b / 6) tests every step for small b. For b = 255 it tests
                // seven steps: 1, 43, 85, 127, 169, 211 and 253.
                for (int a = 1; a <= b; a += std::max(1, b / 6))
                    checkEveryByte(size, kind, a, b);
            }
        }
    }
}

TEST(TransitionEngine, CrossFadeTiesGoToEven)
{
    struct Case { int32_t a, b; QRgb o, i, expected; };
    const Case cases[] = {
        {1, 1, 0xff102030, 0xffa0b0c0, 0xffa0b0c0}, // b = 1: exactly I
        {1, 2, 0xff010101, 0xff000000, 0xff000000}, // Round(0.5) = 0
        {1, 2, 0xff030303, 0xff000000, 0xff020202}, // Round(1.5) = 2
        {1, 2, 0xff050505, 0xff000000, 0xff020202}, // Round(2.5) = 2
        {1, 2, 0xff000102, 0xff030201, 0xff020202}, // 1.5, 1.5, 1.5 per channel
    };
    for (const Case& c : cases) {
        TransitionEngine engine;
        engine.Resize(1, 1);
        // The engine gets a 1 x 1 incoming picture, and then OutgoingImage is overwritten
        // directly, so O is an exact chosen colour rather than a pattern. For b = 2, a = 1 the
        // formula is o / 2 + i / 2, which lands on a half whenever o + i is odd.
        engine.BeginTransition(nullptr, solid(QSize(1, 1), c.i), 0);
        engine.OutgoingImage = solid(QSize(1, 1), c.o);
        engine.RenderTransitionStep(c.a, c.b, 1);
        EXPECT_EQ(pixelAt(engine.TransitionImage, 0, 0), c.expected) << std::hex << c.o << " " << c.i;
    }
}

TEST(TransitionEngine, FadeOutThenInPassesThroughTheBackground)
{
    TransitionEngine engine;
    engine.Resize(3, 2);
    const QRgb o = 0xff204060;
    const QRgb i = 0xffa0c0e0;
    const QRgb g = 0xff000000 | 0x102030;
    engine.BeginTransition(nullptr, solid(QSize(3, 2), i), g);
    engine.OutgoingImage = solid(QSize(3, 2), o);
    // With b = 4, step 2 is the midpoint and shows the background alone, while steps 1 and 3
    // average it with O and with I. Per channel, (0x20 + 0x10) / 2 = 0x18 and (0x10 + 0xa0) / 2 =
    // 0x58; no sum here is odd, so no tie arises.
    const QRgb expected[] = {0xff183048 /* (o + g) / 2 */, g, 0xff587088 /* (g + i) / 2 */, i};
    for (int a = 1; a <= 4; ++a) {
        engine.RenderTransitionStep(a, 4, 4);
        EXPECT_EQ(pixelAt(engine.TransitionImage, 2, 1), expected[a - 1]) << "step " << a;
    }
}

TEST(TransitionEngine, EdgeWipesGrowByTheirOwnRounding)
{
    // Columns (or rows) of I after step a, as [first, last).
    struct Case { uint32_t kind; int32_t a, b; int first, last; };
    // On 10 pixels, kind 5 truncates, so two thirds gives 6.67 and thus 6 columns, not 7. Kind 7
    // rounds halves to even: its second step starts at Round(5) = 5 and is 5 wide. Kinds 9 and 11
    // do the same on rows.
    const Case cases[] = {
        {5, 1, 3, 0, 3},  {5, 2, 3, 0, 6},  {5, 3, 3, 0, 10}, // Trunc: 3, 6, 10
        {7, 1, 4, 8, 10}, {7, 2, 4, 5, 10},                   // x = Round(7.5) = 8, w = Round(2.5) = 2
        {9, 1, 4, 0, 2},                                      // y = Round(2.5) = 2
        {11, 1, 4, 8, 10},
    };
    for (const Case& c : cases) {
        TransitionEngine engine = preparedEngine(QSize(10, 10));
        engine.RenderTransitionStep(c.a, c.b, c.kind);
        // Kinds 9 and up wipe rows, so the probe runs down column 3; otherwise it runs along row
        // 3.
        const bool rows = c.kind >= 9;
        for (int k = 0; k < 10; ++k) {
            const QRgb out = rows ? pixelAt(engine.TransitionImage, 3, k) : pixelAt(engine.TransitionImage, k, 3);
            const QRgb in = rows ? pixelAt(engine.IncomingImage, 3, k) : pixelAt(engine.IncomingImage, k, 3);
            const QRgb old = rows ? pixelAt(engine.OutgoingImage, 3, k) : pixelAt(engine.OutgoingImage, k, 3);
            EXPECT_EQ(out, (k >= c.first && k < c.last) ? in : old)
                << "kind " << c.kind << " step " << c.a << "/" << c.b << " at " << k;
        }
    }
}

TEST(TransitionEngine, RedLinesMarkTheMovingEdge)
{
    // (kind, a, b): the red column or row, or -1 when it lies outside the picture.
    struct Case { uint32_t kind; int32_t a, b; int line; };
    // Kinds 6 and 8 mark a column, and 10 and 12 mark a row. The line moves with the step, and at
    // a = b it either falls off the picture or lands on the first column or row.
    const Case cases[] = {{6, 1, 4, 2}, {6, 4, 4, -1}, {8, 1, 4, 8}, {8, 4, 4, 0},
                          {10, 1, 3, 3}, {10, 3, 3, -1}, {12, 1, 4, 6}, {12, 4, 4, 0}};
    for (const Case& c : cases) {
        TransitionEngine engine = preparedEngine(QSize(10, 8));
        // All steps up to a are drawn, so the checks also require that no red line from an earlier
        // step remains.
        renderSteps(engine, c.b, c.kind, c.a);
        const bool rows = c.kind >= 10;
        int redCount = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool onLine = (rows ? y : x) == c.line;
                EXPECT_EQ(pixelAt(engine.TransitionImage, x, y) == 0xffff0000u, onLine)
                    << "kind " << c.kind << " at " << x << "," << y;
                redCount += onLine;
            }
        }
        // A full column has 8 pixels and a full row has 10.
        EXPECT_EQ(redCount, c.line < 0 ? 0 : (rows ? 10 : 8));
    }
}

TEST(TransitionEngine, RowPushesTakeEachPartFromTheStatedPicture)
{
    // W = 10, H = 8, step 1 of 4: p = 2 (columns) or r = 2 (rows); the
    // remaining part is 8 (columns) or 6 (rows).
    // Probe: output column (or row) -> picture and source column (or row).
    enum Pic { O, I };
    struct Probe { int at; Pic from; int source; };
    struct Case { uint32_t kind; std::vector<Probe> probes; };
    const Case cases[] = {
        {17, {{0, I, 8}, {1, I, 9}, {2, O, 0}, {9, O, 7}}},
        {18, {{0, I, 0}, {1, I, 1}, {2, O, 0}, {9, O, 7}}},
        {19, {{0, O, 3}, {6, O, 9}, {7, I, 0}, {9, I, 2}}}, // p = Trunc(3 / 4 * 10) = 7
        {20, {{0, O, 0}, {6, O, 6}, {7, I, 0}, {9, I, 2}}},
        {21, {{0, I, 6}, {1, I, 7}, {2, O, 0}, {7, O, 5}}},
        {22, {{0, I, 0}, {2, O, 0}, {7, O, 5}}},
        {23, {{0, O, 2}, {5, O, 7}, {6, I, 0}, {7, I, 1}}},
        {24, {{0, O, 2}, {5, O, 7}, {6, I, 6}, {7, I, 7}}},
    };
    for (const Case& c : cases) {
        TransitionEngine engine = preparedEngine(QSize(10, 8));
        engine.RenderTransitionStep(1, 4, c.kind);
        const bool rows = c.kind >= 21;
        for (const Probe& probe : c.probes) {
            const QImage& from = probe.from == O ? engine.OutgoingImage : engine.IncomingImage;
            // Each probe is checked across the whole other dimension: 8 rows for a column, 10
            // columns for a row.
            for (int k = 0; k < (rows ? 10 : 8); ++k) {
                const QRgb out = rows ? pixelAt(engine.TransitionImage, k, probe.at)
                                      : pixelAt(engine.TransitionImage, probe.at, k);
                const QRgb src = rows ? pixelAt(from, k, probe.source) : pixelAt(from, probe.source, k);
                ASSERT_EQ(out, src) << "kind " << c.kind << " probe " << probe.at;
            }
        }
    }
}

TEST(TransitionEngine, RandomPointsAndBoxesKeepAQuadraticTally)
{
    // A fixed seed makes the random picks, and so the picture, the same on every run; the tallies
    // follow from the formula alone.
    RandomSeed(3);
    {
        TransitionEngine engine = preparedEngine(QSize(100, 4));
        engine.RenderTransitionStep(1, 1, 25);
        EXPECT_EQ(engine.PointsPlaced, 569); // Round(100 * 1024 * (1024 / 180) / 1024)
    }
    {
        // Over four steps the tally follows C = Round(W * p * (p / 180) / 1024).
        TransitionEngine engine = preparedEngine(QSize(40, 6));
        // With p = 1024 a / b, step 2 gives 40 * 512 * (512 / 180) / 1024 = 56.9, so 57. The tally
        // grows with the square of the step.
        const int32_t expected[] = {14, 57, 128, 228};
        for (int a = 1; a <= 4; ++a) {
            engine.RenderTransitionStep(a, 4, 25);
            EXPECT_EQ(engine.PointsPlaced, expected[a - 1]) << "step " << a;
        }
        // Every pixel shows O or I at its own place.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb out = pixelAt(engine.TransitionImage, x, y);
                EXPECT_TRUE(out == pixelAt(engine.OutgoingImage, x, y) || out == pixelAt(engine.IncomingImage, x, y));
            }
    }
    {
        // W = H = 8, b = 1: 6 boxes, all at (0, 0), which is the whole picture.
        TransitionEngine engine = preparedEngine(QSize(8, 8));
        engine.RenderTransitionStep(1, 1, 26);
        EXPECT_EQ(engine.PointsPlaced, 6);
        EXPECT_EQ(test::imageDifference(engine.IncomingImage, engine.TransitionImage), "");
    }
    {
        // Boxes are 8 x 8 blocks of I on the 8-pixel grid, clipped at the edges.
        TransitionEngine engine = preparedEngine(QSize(29, 21));
        renderSteps(engine, 3, 26, 2);
        for (int by = 0; by < 21; by += 8)
            for (int bx = 0; bx < 29; bx += 8) {
                std::set<bool> fromIncoming;
                for (int y = by; y < std::min(by + 8, 21); ++y)
                    for (int x = bx; x < std::min(bx + 8, 29); ++x)
                        fromIncoming.insert(pixelAt(engine.TransitionImage, x, y) == pixelAt(engine.IncomingImage, x, y)
                                            && pixelAt(engine.IncomingImage, x, y) != pixelAt(engine.OutgoingImage, x, y));
                EXPECT_EQ(fromIncoming.size(), 1u) << "block " << bx << "," << by;
            }
    }
}

// At a = b the output is exactly I for every drawn kind whose end state covers
// the picture with I at its own size. Not so: 2 (ends on the background), 8
// and 12 (the red line on the first column or row), 25 and 26 (random picks
// may miss pixels), and with an even width or height 45, 46, 75 and 76, whose
// halves are one pixel smaller than their destination and so are stretched.
TEST(TransitionEngine, TheLastStepShowsExactlyTheIncomingPicture)
{
    const std::set<uint32_t> never = {0, 2, 8, 12, 25, 26};
    struct Size { QSize size; std::set<uint32_t> stretched; };
    // 64 x 47 has only an even width and keeps 46; 63 x 48 has only an even height and keeps 45.
    // Kinds 75 and 76 stretch on either.
    const Size sizes[] = {
        {QSize(9, 7), {}},         {QSize(1, 1), {}},        {QSize(3, 5), {}},
        {QSize(8, 6), {45, 46, 75, 76}}, {QSize(64, 47), {45, 75, 76}}, {QSize(63, 48), {46, 75, 76}},
    };
    for (const Size& s : sizes) {
        for (uint32_t kind = 0; kind < TransitionKindCount; ++kind) {
            if (!isPlainKind(kind) || never.count(kind) || s.stretched.count(kind))
                continue;
            // b = 201 covers a long transition whose first steps are close to zero.
            for (int b : {1, 5, 201}) {
                TransitionEngine engine = preparedEngine(s.size);
                renderSteps(engine, b, kind, b);
                EXPECT_EQ(test::imageDifference(engine.IncomingImage, engine.TransitionImage), "")
                    << "kind " << kind << " at " << s.size.width() << "x" << s.size.height() << ", b = " << b;
            }
        }
        for (uint32_t kind : s.stretched) {
            TransitionEngine engine = preparedEngine(s.size);
            renderSteps(engine, 4, kind, 4);
            EXPECT_NE(test::imageDifference(engine.IncomingImage, engine.TransitionImage), "") << "kind " << kind;
        }
    }
}

TEST(TransitionEngine, WipeInToCenterEndsOnAnEmptyRectangleOfTheOutgoingPicture)
{
    TransitionEngine engine = preparedEngine(QSize(12, 9));
    engine.RenderTransitionStep(3, 3, 28);
    EXPECT_EQ(test::imageDifference(engine.IncomingImage, engine.TransitionImage), "");
    engine.RenderTransitionStep(1, 3, 28); // D = (2, 2, 10, 8) of O over the whole of I
    // The rectangle includes (2, 2) and (9, 7) but not (10, 8), so its right and bottom edges are
    // exclusive; (1, 1) lies in the ring outside it.
    EXPECT_EQ(pixelAt(engine.TransitionImage, 1, 1), pixelAt(engine.IncomingImage, 1, 1));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 2, 2), pixelAt(engine.OutgoingImage, 2, 2));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 9, 7), pixelAt(engine.OutgoingImage, 9, 7));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 10, 8), pixelAt(engine.IncomingImage, 10, 8));
}

// At P = 0 (first step of 200 or more) the SnapUnit is 0: build-ups keep their
// empty first copy and draw no smear; push-and-slide kinds show O unchanged.
TEST(TransitionEngine, FirstStepAtZeroPercentDrawsNothingOfTheIncomingPicture)
{
    // These are build-up kinds plus push-and-slide kinds 146 .. 153. At step 1 of 200 each must
    // show O exactly.
    for (uint32_t kind : {31u, 49u, 56u, 57u, 58u, 59u, 60u, 61u, 62u, 63u, 64u, 146u, 147u, 148u, 149u, 150u,
                          151u, 152u, 153u}) {
        TransitionEngine engine = preparedEngine(QSize(40, 30));
        engine.RenderTransitionStep(1, 200, kind);
        EXPECT_EQ(test::imageDifference(engine.OutgoingImage, engine.TransitionImage), "") << "kind " << kind;
    }
}

TEST(TransitionEngine, PushAndSlideKindsMoveTheOutgoingPicture)
{
    // 40 x 30 at step 1 of 4: P = 25, pw = 10, ph = 8 (MulDiv(10, 30, 40) = 7.5 -> 8).
    TransitionEngine engine = preparedEngine(QSize(40, 30));
    // Kind 146 moves O left by pw = 10 and puts I's first columns in the freed right part.
    engine.RenderTransitionStep(1, 4, 146);
    EXPECT_EQ(pixelAt(engine.TransitionImage, 0, 5), pixelAt(engine.OutgoingImage, 10, 5));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 29, 5), pixelAt(engine.OutgoingImage, 39, 5));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 30, 5), pixelAt(engine.IncomingImage, 0, 5));
    engine.RenderTransitionStep(1, 4, 149);
    EXPECT_EQ(pixelAt(engine.TransitionImage, 3, 8), pixelAt(engine.OutgoingImage, 3, 0));
    EXPECT_EQ(pixelAt(engine.TransitionImage, 3, 0), pixelAt(engine.IncomingImage, 3, 22));
}

// Tiny and odd frames, steps of short and long transitions: nothing may
// crash or change the pictures' size and format, and every kind still ends
// inside the picture.
TEST(TransitionEngine, EveryKindCopesWithTinyAndOddFrames)
{
    // The fixed seed makes the random kinds draw the same picks on every run.
    RandomSeed(11);
    const QSize sizes[] = {QSize(1, 1), QSize(1, 2), QSize(2, 1), QSize(2, 2), QSize(3, 3), QSize(1, 3),
                           QSize(3, 1), QSize(5, 3), QSize(3, 5), QSize(17, 1), QSize(1, 17), QSize(13, 11)};
    for (const QSize size : sizes) {
        // The loop runs to TransitionKindCount inclusive, so it also covers the number one past
        // the catalogue.
        for (uint32_t kind = 0; kind <= TransitionKindCount; ++kind) {
            for (int b : {1, 2, 3, 8, 250}) {
                TransitionEngine engine = preparedEngine(size);
                renderSteps(engine, b, kind, b);
                // Only size and format are checked here, not the pixels.
                ASSERT_EQ(engine.TransitionImage.size(), size) << "kind " << kind;
                ASSERT_EQ(engine.TransitionImage.format(), QImage::Format_RGB32) << "kind " << kind;
                ASSERT_EQ(engine.OutgoingImage.size(), size) << "kind " << kind;
            }
        }
    }
}

TEST(TransitionEngine, BeginTransitionPreparesThePicturesOnTheBackground)
{
    TransitionEngine engine;
    engine.Resize(6, 4);
    // A stale tally is set first so that its reset to 0 can be seen.
    engine.PointsPlaced = 77;
    const QImage small = solid(QSize(3, 2), 0xffff0000);
    // There is no outgoing picture, and a 3 x 2 incoming one on a 6 x 4 frame. The outgoing side
    // is all background, the incoming picture sits at the top left with background around it, and
    // the output starts as the outgoing picture.
    engine.BeginTransition(nullptr, small, 0xff00ff00);
    EXPECT_EQ(engine.PointsPlaced, 0);
    EXPECT_EQ(pixelAt(engine.OutgoingImage, 0, 0), 0xff00ff00u); // first slide: background only
    EXPECT_EQ(pixelAt(engine.IncomingImage, 2, 1), 0xffff0000u);
    EXPECT_EQ(pixelAt(engine.IncomingImage, 3, 1), 0xff00ff00u);
    EXPECT_EQ(test::imageDifference(engine.OutgoingImage, engine.TransitionImage), "");
    EXPECT_EQ(test::imageDifference(solid(QSize(6, 4), 0xff00ff00), engine.BackgroundImage), "");
}
