#include "transitions/gif_transition_effects.h"

#include "platform/error.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"
#include "transitions/transition_surface.h"

namespace {

using Canvases = GifTransitionCanvases;
constexpr int n = kGifTransitionIntervals;

// num / den to the nearest integer, halves to the even one (num >= 0, den > 0).
int64_t RoundHalfEven(int64_t num, int64_t den)
{
    const int64_t quotient = num / den;
    const int64_t twiceRest = 2 * (num % den);
    return twiceRest > den || (twiceRest == den && (quotient & 1)) ? quotient + 1 : quotient;
}

// `parts` tenths of `length`, rounded (halves to even) or truncated.
int RoundTenths(int parts, int length)
{
    return static_cast<int>(RoundHalfEven(int64_t(parts) * length, n));
}

int TruncTenths(int parts, int length)
{
    return static_cast<int>(int64_t(parts) * length / n);
}

int Width(const Canvases& c)
{
    return c.D.width();
}

int Height(const Canvases& c)
{
    return c.D.height();
}

Box Whole(const Canvases& c)
{
    return Box{0, 0, Width(c), Height(c)};
}

// Every byte of D becomes round((wx * x + wy * y) / n) of the same bytes of
// x and y (wx + wy = n, so the alpha byte stays 255). Both products and the
// rounding are looked up, which keeps the row loop to three loads a byte.
void Blend(Canvases& c, const QImage& x, const QImage& y, int wx, int wy)
{
    std::array<uint8_t, 255 * n + 1> rounded{};
    for (int sum = 0; sum < int(rounded.size()); ++sum)
        rounded[size_t(sum)] = static_cast<uint8_t>(RoundHalfEven(sum, n));
    std::array<uint16_t, 256> timesX{};
    std::array<uint16_t, 256> timesY{};
    for (int value = 0; value < 256; ++value) {
        timesX[size_t(value)] = static_cast<uint16_t>(wx * value);
        timesY[size_t(value)] = static_cast<uint16_t>(wy * value);
    }
    const int bytes = Width(c) * 4;
    // Detach the output once here, not from several threads at a time.
    uchar* outBits = c.D.bits();
    const qsizetype outStride = c.D.bytesPerLine();
    // Rows are independent; a 1080p step is worth both cores.
    constexpr int kMinRowsPerBand = 64;
    ForEachRowBand(Height(c), kMinRowsPerBand, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row) {
            const uchar* inX = x.constScanLine(row);
            const uchar* inY = y.constScanLine(row);
            uchar* out = outBits + row * outStride;
            for (int k = 0; k < bytes; ++k)
                out[k] = rounded[timesX[inX[k]] + timesY[inY[k]]];
        }
    });
}

void Paint(Canvases& c, const QImage& source, const Box& area, QPoint at)
{
    TransitionSurface(c.D).Copy(source, area, at);
}

void PaintInPlace(Canvases& c, const QImage& source, const Box& area)
{
    Paint(c, source, area, QPoint(area.left, area.top));
}

enum class Axis { Columns, Rows };

// D's first s columns (rows) get `first`'s from firstFrom on; the others get
// `second`'s from secondFrom on.
void Split(Canvases& c, Axis axis, int s, const QImage& first, int firstFrom, const QImage& second, int secondFrom)
{
    const int w = Width(c);
    const int h = Height(c);
    if (axis == Axis::Columns) {
        Paint(c, first, Box{firstFrom, 0, firstFrom + s, h}, QPoint(0, 0));
        Paint(c, second, Box{secondFrom, 0, secondFrom + w - s, h}, QPoint(s, 0));
    } else {
        Paint(c, first, Box{0, firstFrom, w, firstFrom + s}, QPoint(0, 0));
        Paint(c, second, Box{0, secondFrom, w, secondFrom + h - s}, QPoint(0, s));
    }
}

// The centred window of kinds 20 .. 23 at `part` tenths of the canvas.
Box CentredWindow(const Canvases& c, int part)
{
    const int cx = Width(c) / 2;
    const int cy = Height(c) / 2;
    const int left = cx - TruncTenths(part, cx);
    const int top = cy - TruncTenths(part, cy);
    return Box{left, top, left + TruncTenths(part, Width(c)), top + TruncTenths(part, Height(c))};
}

// Random picks the accumulating kinds owe at step i: their total grows with
// i squared, and what earlier steps drew (the tally) is not drawn again.
int64_t PicksDue(Canvases& c, int64_t perStep, int i)
{
    const int64_t total = RoundHalfEven(perStep * i * i, n);
    const int64_t due = total - c.tally;
    c.tally = total;
    return due;
}

void CrossDissolve(Canvases& c, int i)
{
    Blend(c, c.A, c.B, n - i, i);
}

void FadeOutIn(Canvases& c, int i)
{
    constexpr int half = n / 2;
    // At i = half the first blend is the background alone.
    if (i <= half)
        Blend(c, c.A, c.C, (half - i) * 2, i * 2);
    else
        Blend(c, c.C, c.B, (n - i) * 2, (i - half) * 2);
}

void LeftRight(Canvases& c, int i)
{
    PaintInPlace(c, c.B, Box{0, 0, TruncTenths(i, Width(c)), Height(c)});
}

void RightLeft(Canvases& c, int i)
{
    const int left = RoundTenths(n - i, Width(c));
    PaintInPlace(c, c.B, Box{left, 0, left + RoundTenths(i, Width(c)), Height(c)});
}

void UpDown(Canvases& c, int i)
{
    PaintInPlace(c, c.B, Box{0, 0, Width(c), RoundTenths(i, Height(c))});
}

void DownUp(Canvases& c, int i)
{
    const int top = RoundTenths(n - i, Height(c));
    PaintInPlace(c, c.B, Box{0, top, Width(c), top + RoundTenths(i, Height(c))});
}

// B slides in from one corner: its top-left corner sits (n - i) tenths of the
// canvas away, in the direction the signs give.
template <int SignX, int SignY>
void FromCorner(Canvases& c, int i)
{
    const QPoint corner(SignX * TruncTenths(n - i, Width(c)), SignY * TruncTenths(n - i, Height(c)));
    Paint(c, c.B, Whole(c), corner);
}

void MoveLeftRight1(Canvases& c, int i)
{
    const int s = TruncTenths(i, Width(c));
    Split(c, Axis::Columns, s, c.B, Width(c) - s, c.A, 0);
}

void MoveLeftRight2(Canvases& c, int i)
{
    Split(c, Axis::Columns, TruncTenths(i, Width(c)), c.B, 0, c.A, 0);
}

void MoveRightLeft1(Canvases& c, int i)
{
    const int s = TruncTenths(n - i, Width(c));
    Split(c, Axis::Columns, s, c.A, Width(c) - s, c.B, 0);
}

void MoveRightLeft2(Canvases& c, int i)
{
    Split(c, Axis::Columns, RoundTenths(n - i, Width(c)), c.A, 0, c.B, 0);
}

void MoveUpDown1(Canvases& c, int i)
{
    const int s = TruncTenths(i, Height(c));
    Split(c, Axis::Rows, s, c.B, Height(c) - s, c.A, 0);
}

void MoveUpDown2(Canvases& c, int i)
{
    Split(c, Axis::Rows, TruncTenths(i, Height(c)), c.B, 0, c.A, 0);
}

void MoveDownUp1(Canvases& c, int i)
{
    const int s = TruncTenths(n - i, Height(c));
    Split(c, Axis::Rows, s, c.A, Height(c) - s, c.B, 0);
}

void MoveDownUp2(Canvases& c, int i)
{
    const int s = TruncTenths(n - i, Height(c));
    Split(c, Axis::Rows, s, c.A, Height(c) - s, c.B, s);
}

void RandomPoints(Canvases& c, int i)
{
    const int w = Width(c);
    const int64_t picks = PicksDue(c, w, i);
    for (int y = 0; y < Height(c); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(c.B.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(c.D.scanLine(y));
        for (int64_t k = 0; k < picks; ++k) {
            const int x = Random(w);
            to[x] = from[x];
        }
    }
}

void RandomBoxes(Canvases& c, int i)
{
    const int64_t picks = PicksDue(c, int64_t(Width(c)) * Height(c) / 64, i);
    TransitionSurface surface(c.D);
    for (int64_t k = 0; k < picks; ++k) {
        const int x = Random(Width(c)) & ~7;
        const int y = Random(Height(c)) & ~7;
        surface.Copy(c.B, Box{x, y, x + 8, y + 8});
    }
}

void Center1(Canvases& c, int i)
{
    PaintInPlace(c, c.B, CentredWindow(c, i));
}

void Center2(Canvases& c, int i)
{
    c.D = c.B;
    PaintInPlace(c, c.A, CentredWindow(c, n - i));
}

void CenterZoom1(Canvases& c, int i)
{
    TransitionSurface(c.D).Stretch(c.B, Whole(c), CentredWindow(c, i), StretchMode::Plain);
}

void CenterZoom2(Canvases& c, int i)
{
    c.D = c.B;
    TransitionSurface(c.D).Stretch(c.A, Whole(c), CentredWindow(c, n - i), StretchMode::Plain);
}

} // namespace

GifTransitionCanvases MakeGifTransitionCanvases(const QImage& a, const QImage& b, const QColor& background)
{
    GifTransitionCanvases c;
    c.A = a.convertToFormat(QImage::Format_RGB32);
    // B is read where A is: a picture of another size is cut or padded to A's.
    c.B = (b.size() == a.size() ? b : b.copy(a.rect())).convertToFormat(QImage::Format_RGB32);
    c.C = QImage(a.size(), QImage::Format_RGB32);
    c.C.fill(background);
    c.D = c.A;
    // The steps read all four alike: one that could not be allocated would be
    // read as a null picture.
    if (c.A.isNull() || c.B.isNull() || c.C.isNull())
        throw KelvaraError(QStringLiteral("Not enough memory for transition pictures of %1x%2")
                               .arg(a.width()).arg(a.height()));
    return c;
}

const std::array<GifTransitionEffect, kGifTransitionKinds>& GifTransitionEffects()
{
    static constexpr std::array<GifTransitionEffect, kGifTransitionKinds> effects = {{
        {"CrossDissolve", CrossDissolve},
        {"FadeOutIn", FadeOutIn},
        {"LeftRight", LeftRight},
        {"RightLeft", RightLeft},
        {"UpDown", UpDown},
        {"DownUp", DownUp},
        {"FromUpLeft", FromCorner<-1, -1>},
        {"FromUpRight", FromCorner<1, -1>},
        {"FromBottomLeft", FromCorner<-1, 1>},
        {"FromBottomRight", FromCorner<1, 1>},
        {"MoveLeftRight1", MoveLeftRight1},
        {"MoveLeftRight2", MoveLeftRight2},
        {"MoveRightLeft1", MoveRightLeft1},
        {"MoveRightLeft2", MoveRightLeft2},
        {"MoveUpDown1", MoveUpDown1},
        {"MoveUpDown2", MoveUpDown2},
        {"MoveDownUp1", MoveDownUp1},
        {"MoveDownUp2", MoveDownUp2},
        {"RandomPoints", RandomPoints},
        {"RandomBoxes", RandomBoxes},
        {"Center1", Center1},
        {"Center2", Center2},
        {"CenterZoom1", CenterZoom1},
        {"CenterZoom2", CenterZoom2},
    }};
    return effects;
}

QStringList GifTransitionNames()
{
    QStringList names;
    for (const GifTransitionEffect& effect : GifTransitionEffects())
        names << QString::fromLatin1(effect.name);
    return names;
}

void ApplyGifTransitionStep(GifTransitionCanvases& canvases, GifTransitionKind kind, int i)
{
    if (kind >= 0 && kind < kGifTransitionKinds)
        GifTransitionEffects()[size_t(kind)].step(canvases, i);
}

void RenderGifTransition(const QImage& a, const QImage& b, const QColor& background, int first, int last,
                         const std::function<GifTransitionKind()>& kind,
                         const std::function<bool(int i, const QImage& frame)>& frame)
{
    GifTransitionCanvases canvases = MakeGifTransitionCanvases(a, b, background);
    for (int i = first; i <= last; ++i) {
        ApplyGifTransitionStep(canvases, kind(), i);
        if (!frame(i, canvases.D))
            return;
    }
}
