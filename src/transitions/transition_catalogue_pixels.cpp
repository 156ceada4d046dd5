// Kinds 0..30: the per-pixel blends, edge wipes, corner slides, row pushes,
// random points and boxes, and the centre wipes and stretches. They work from
// a and b directly (not from Percent) with the rounding each formula names.
#include "transitions/transition_catalogue.h"
#include "platform/numbers.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using F = TransitionFamily;

constexpr QRgb kRed = 0xffff0000;

// ---- Per-pixel blends -------------------------------------------------------

// Each output byte is Round(wx[x] + wy[y]) for the bytes x and y of two
// pictures, where wx and wy are the two floating quotients of the formula.
// The rounded sums are tabulated once per step for all 256 x 256 byte pairs,
// which gives the same bytes as evaluating the formula for every byte.
struct BlendWeights {
    double x[256];
    double y[256];
};

// Round(v) for 0 <= v < 2^51: adding and taking away 2^52 leaves exactly the
// nearest integer, halves to even, as the current rounding does; unlike
// nearbyint this compiles to plain vector arithmetic.
inline uchar roundByte(double v)
{
    constexpr double kShift = 4503599627370496.0; // 2^52
    return static_cast<uchar>(static_cast<int>((v + kShift) - kShift));
}

void blendPictures(TransitionStep& s, const QImage& first, const QImage& second, const BlendWeights& weights)
{
    std::vector<uchar> table(256 * 256);
    for (int x = 0; x < 256; ++x) {
        uchar* row = table.data() + (size_t(x) << 8);
        const double wx = weights.x[x];
        for (int y = 0; y < 256; ++y)
            row[y] = roundByte(wx + weights.y[y]);
    }
    const uchar* lookup = table.data();
    // Detach the output once here, not from several threads at a time.
    uchar* outBits = s.out.bits();
    const qsizetype outStride = s.out.bytesPerLine();
    // Rows are independent; a 1080p step is worth both cores.
    constexpr int kMinRowsPerBand = 64;
    ForEachRowBand(s.H, kMinRowsPerBand, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row) {
            const auto* from = reinterpret_cast<const QRgb*>(first.constScanLine(row));
            const auto* to = reinterpret_cast<const QRgb*>(second.constScanLine(row));
            auto* out = reinterpret_cast<QRgb*>(outBits + row * outStride);
            for (int column = 0; column < s.W; ++column) {
                const QRgb f = from[column];
                const QRgb t = to[column];
                out[column] = 0xff000000u | uint32_t(lookup[(f >> 8 & 0xff00) | (t >> 16 & 0xff)]) << 16
                              | uint32_t(lookup[(f & 0xff00) | (t >> 8 & 0xff)]) << 8
                              | uint32_t(lookup[(f << 8 & 0xff00) | (t & 0xff)]);
            }
        }
    });
}

// (b - a) * x / b + a * y / b
void linearBlend(TransitionStep& s, const QImage& first, const QImage& second)
{
    BlendWeights weights;
    for (int v = 0; v < 256; ++v) {
        weights.x[v] = static_cast<double>(int64_t(s.b - s.a) * v) / s.b;
        weights.y[v] = static_cast<double>(int64_t(s.a) * v) / s.b;
    }
    blendPictures(s, first, second, weights);
}

// O fades to the background during the first half, then the background to I.
// The halves are split at Trunc(b / 2) while the weights use the exact b / 2.
void fadeOutThenIn(TransitionStep& s)
{
    const int32_t half = s.b / 2;
    const double exactHalf = s.b / 2.0;
    BlendWeights weights;
    if (s.a == half) {
        s.surface.Copy(s.B, s.whole());
        return;
    }
    if (s.a < half) {
        for (int v = 0; v < 256; ++v) {
            weights.x[v] = (exactHalf - s.a) * v * 2 / s.b;
            weights.y[v] = static_cast<double>(2 * int64_t(s.a) * v) / s.b;
        }
        blendPictures(s, s.O, s.B, weights);
        return;
    }
    for (int v = 0; v < 256; ++v) {
        weights.x[v] = static_cast<double>(2 * int64_t(s.b - s.a) * v) / s.b;
        weights.y[v] = (s.a - exactHalf) * v * 2 / s.b;
    }
    blendPictures(s, s.B, s.I, weights);
}

// ---- Edge wipes ----------------------------------------------------------------

int32_t truncQuotient(int64_t numerator, int32_t b)
{
    return static_cast<int32_t>(numerator / b);
}

int32_t roundQuotient(int64_t numerator, int32_t b)
{
    return static_cast<int32_t>(Round(static_cast<double>(numerator) / b));
}

enum class Edge { Left, Right, Top, Bottom };

// A strip of I grows from one edge; with a red line the moving edge is marked.
void edgeWipe(TransitionStep& s, Edge edge, bool redLine)
{
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const int32_t n = horizontal ? s.W : s.H;
    int32_t start = 0;
    int32_t length = 0;
    switch (edge) {
    case Edge::Left:
        length = truncQuotient(int64_t(n) * s.a, s.b);
        break;
    case Edge::Top:
        length = roundQuotient(int64_t(n) * s.a, s.b);
        break;
    case Edge::Right:
    case Edge::Bottom:
        start = roundQuotient(int64_t(n) * (s.b - s.a), s.b);
        length = roundQuotient(int64_t(n) * s.a, s.b);
        break;
    }
    // The left and top wipes mark the far end of the strip, the others its start.
    const int32_t edgeAt = (edge == Edge::Left || edge == Edge::Top) ? start + length : start;
    if (horizontal) {
        s.surface.Copy(s.I, Box{start, 0, start + length, s.H});
        if (redLine)
            s.surface.Line(QPoint(edgeAt, 0), QPoint(edgeAt, s.H), kRed);
    } else {
        s.surface.Copy(s.I, Box{0, start, s.W, start + length});
        if (redLine)
            s.surface.Line(QPoint(0, edgeAt), QPoint(s.W, edgeAt), kRed);
    }
}

// ---- Corner slides ----------------------------------------------------------------

// I is drawn at an offset that shrinks to zero; the signs pick the corner.
void cornerSlide(TransitionStep& s, int signX, int signY)
{
    const double rest = static_cast<double>(s.b - s.a) / s.b;
    const auto dx = static_cast<int32_t>(rest * s.W);
    const auto dy = static_cast<int32_t>(rest * s.H);
    s.surface.Copy(s.I, s.whole(), QPoint(signX * dx, signY * dy));
}

// ---- Row pushes -----------------------------------------------------------------

// The output is split at p along one axis: [0, p) comes from `first` starting
// at firstFrom, [p, n) from `second` starting at secondFrom. Both are row runs
// (horizontal) or whole rows (vertical) of the unchanged pictures.
struct Split {
    const QImage& first;
    int32_t firstFrom;
    const QImage& second;
    int32_t secondFrom;
};

void splitCopy(TransitionStep& s, bool horizontal, int32_t p, const Split& split)
{
    if (horizontal) {
        s.surface.Copy(split.first, Box{split.firstFrom, 0, split.firstFrom + p, s.H}, QPoint(0, 0));
        s.surface.Copy(split.second, Box{split.secondFrom, 0, split.secondFrom + s.W - p, s.H}, QPoint(p, 0));
    } else {
        s.surface.Copy(split.first, Box{0, split.firstFrom, s.W, split.firstFrom + p}, QPoint(0, 0));
        s.surface.Copy(split.second, Box{0, split.secondFrom, s.W, split.secondFrom + s.H - p}, QPoint(0, p));
    }
}

// p = Trunc(a / b * W) or Trunc((b - a) / b * W)
int32_t columnSplit(const TransitionStep& s, bool remaining)
{
    return static_cast<int32_t>(static_cast<double>(remaining ? s.b - s.a : s.a) / s.b * s.W);
}

// ---- Random points and boxes ------------------------------------------------------

int32_t randomProgress(const TransitionStep& s)
{
    return truncQuotient(int64_t(1024) * s.a, s.b);
}

// How many items of the quadratic tally are due now; the tally is updated.
int64_t itemsDue(TransitionStep& s, int64_t base, int32_t p)
{
    const auto total = static_cast<int32_t>(Round(static_cast<double>(base * p) * (p / 180.0) / 1024));
    const int64_t due = int64_t(total) - s.pointsPlaced;
    s.pointsPlaced = total;
    return due;
}

void randomPoints(TransitionStep& s)
{
    const int64_t perRow = itemsDue(s, s.W, randomProgress(s));
    for (int y = 0; y < s.H; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(s.I.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(s.out.scanLine(y));
        for (int64_t k = 0; k < perRow; ++k) {
            const int32_t x = Random(s.W);
            out[x] = from[x];
        }
    }
}

void randomBoxes(TransitionStep& s)
{
    const int64_t boxes = itemsDue(s, int64_t(s.W) * s.H / 64, randomProgress(s));
    const qsizetype outStride = s.out.bytesPerLine();
    const qsizetype inStride = s.I.bytesPerLine();
    uchar* out = s.out.bits();
    const uchar* in = s.I.constBits();
    for (int64_t k = 0; k < boxes; ++k) {
        const int32_t x = Random(s.W) & ~7;
        const int32_t y = Random(s.H) & ~7;
        // The 8 x 8 block at (x, y), clipped at the right and bottom edges.
        const size_t bytes = size_t(std::min(8, s.W - x)) * 4;
        for (int32_t row = y; row < std::min(y + 8, s.H); ++row)
            std::memcpy(out + row * outStride + x * 4, in + row * inStride + x * 4, bytes);
    }
}

// ---- Centre wipes and stretches -----------------------------------------------------

// The centred rectangle for the fraction k / b of the picture.
Box centreBox(const TransitionStep& s, int32_t k)
{
    const int32_t hw = s.W / 2;
    const int32_t hh = s.H / 2;
    const int32_t x1 = truncQuotient(int64_t(k) * hw, s.b);
    const int32_t y1 = truncQuotient(int64_t(k) * hh, s.b);
    const int32_t w = truncQuotient(int64_t(k) * s.W, s.b);
    const int32_t h = truncQuotient(int64_t(k) * s.H, s.b);
    return Box{hw - x1, hh - y1, hw - x1 + w, hh - y1 + h};
}

constexpr TransitionCatalogueEntry kRows[] = {
    {0, F::None, nullptr},
    {1, F::PixelBlend, DrawCrossFade},
    {2, F::PixelBlend, [](TransitionStep& s) { linearBlend(s, s.O, s.B); }},
    {3, F::PixelBlend, [](TransitionStep& s) { linearBlend(s, s.B, s.I); }},
    {4, F::PixelBlend, fadeOutThenIn},
    {5, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Left, false); }},
    {6, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Left, true); }},
    {7, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Right, false); }},
    {8, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Right, true); }},
    {9, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Top, false); }},
    {10, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Top, true); }},
    {11, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Bottom, false); }},
    {12, F::EdgeWipe, [](TransitionStep& s) { edgeWipe(s, Edge::Bottom, true); }},
    {13, F::CornerSlide, [](TransitionStep& s) { cornerSlide(s, -1, -1); }},
    {14, F::CornerSlide, [](TransitionStep& s) { cornerSlide(s, 1, -1); }},
    {15, F::CornerSlide, [](TransitionStep& s) { cornerSlide(s, -1, 1); }},
    {16, F::CornerSlide, [](TransitionStep& s) { cornerSlide(s, 1, 1); }},
    {17, F::RowPush,
     [](TransitionStep& s) {
         const int32_t p = columnSplit(s, false);
         splitCopy(s, true, p, {s.I, s.W - p, s.O, 0});
     }},
    {18, F::RowPush,
     [](TransitionStep& s) { splitCopy(s, true, columnSplit(s, false), {s.I, 0, s.O, 0}); }},
    {19, F::RowPush,
     [](TransitionStep& s) {
         const int32_t p = columnSplit(s, true);
         splitCopy(s, true, p, {s.O, s.W - p, s.I, 0});
     }},
    {20, F::RowPush,
     [](TransitionStep& s) { splitCopy(s, true, columnSplit(s, true), {s.O, 0, s.I, 0}); }},
    {21, F::RowPush,
     [](TransitionStep& s) {
         const int32_t r = truncQuotient(int64_t(s.a) * s.H, s.b);
         splitCopy(s, false, r, {s.I, s.H - r, s.O, 0});
     }},
    {22, F::RowPush,
     [](TransitionStep& s) { splitCopy(s, false, truncQuotient(int64_t(s.a) * s.H, s.b), {s.I, 0, s.O, 0}); }},
    {23, F::RowPush,
     [](TransitionStep& s) {
         const int32_t r = truncQuotient(int64_t(s.H) * (s.b - s.a), s.b);
         splitCopy(s, false, r, {s.O, s.H - r, s.I, 0});
     }},
    {24, F::RowPush,
     [](TransitionStep& s) {
         const int32_t r = truncQuotient(int64_t(s.H) * (s.b - s.a), s.b);
         splitCopy(s, false, r, {s.O, s.H - r, s.I, r});
     }},
    {25, F::RandomPointsAndBoxes, randomPoints},
    {26, F::RandomPointsAndBoxes, randomBoxes},
    {27, F::CentreWipe, [](TransitionStep& s) { s.surface.Copy(s.I, centreBox(s, s.a)); }},
    {28, F::CentreWipe,
     [](TransitionStep& s) {
         s.surface.Copy(s.I, s.whole());
         s.surface.Copy(s.O, centreBox(s, s.b - s.a));
     }},
    {29, F::CentreWipe, [](TransitionStep& s) { s.surface.Stretch(s.I, s.whole(), centreBox(s, s.a)); }},
    {30, F::CentreWipe,
     [](TransitionStep& s) {
         s.surface.Copy(s.I, s.whole());
         s.surface.Stretch(s.O, s.whole(), centreBox(s, s.b - s.a), StretchMode::Halftone);
     }},
};

} // namespace

void DrawCrossFade(TransitionStep& step)
{
    linearBlend(step, step.O, step.I);
}

std::span<const TransitionCatalogueEntry> PixelKindEntries()
{
    return kRows;
}
