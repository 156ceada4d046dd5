/*
 * Implements the editor's picture operations on 24-bit RGB. Each public function first passes its
 * input through asRgb888, which rejects a null picture, and builds its result with newPicture,
 * which checks the size budget and turns a failed allocation into KelvaraError. Per-channel edits
 * (equalize, negative, contrast, intensity) fill one 256-entry table per channel and hand them to
 * mapChannels. Geometric edits use stretchNearest, the media scaler, quarterTurn or QPainter for
 * free angles. Hue, saturation and value or lightness shifts run through shiftColourModel, with a
 * fixed-point hue and an HSV or HSL model struct.
 */
#include "platform/image/image_ops.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/media/scale/picture_scaler.h"
#include "platform/numbers.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ImageOps {

namespace {

using Lut = std::array<uchar, 256>;

// Takes a 64-bit value so that sums and rounded products are clamped rather than wrapped: 250 + 20
// gives 255 and -5 gives 0.
uchar clampByte(int64_t value) { return static_cast<uchar>(std::clamp<int64_t>(value, 0, 255)); }

QImage asRgb888(const QImage& picture)
{
    if (picture.isNull())
        throw KelvaraError("No picture to process");
    // Every pixel loop in this file steps three bytes per pixel, which holds only for this format.
    return picture.format() == QImage::Format_RGB888 ? picture : picture.convertToFormat(QImage::Format_RGB888);
}

QImage newPicture(int width, int height)
{
    // The budget check comes before allocating, so an oversized result raises the "Result" error
    // without trying the allocation; a null image after that means memory ran out.
    ImageLimits::check(width, height, QStringLiteral("Result"));
    QImage result(width, height, QImage::Format_RGB888);
    if (result.isNull())
        throw KelvaraError("Not enough memory for the picture");
    return result;
}

// Maps every channel through its own table, row by row.
QImage mapChannels(const QImage& picture, const Lut& red, const Lut& green, const Lut& blue)
{
    const QImage source = asRgb888(picture);
    QImage result = newPicture(source.width(), source.height());
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* out = result.scanLine(y);
        // Rows are reached through scan lines because a line can be longer than width * 3. Qt
        // aligns rows to 4 bytes, so a 5-pixel row holds 15 bytes of data in 16.
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = red[in[0]];
            out[1] = green[in[1]];
            out[2] = blue[in[2]];
        }
    }
    return result;
}

// Offset 40 maps 230 to 255 and 10 to 50.
Lut offsetLut(int offset)
{
    Lut lut;
    for (int c = 0; c < 256; ++c)
        lut[c] = clampByte(c + offset);
    return lut;
}

// ---- resampling ------------------------------------------------------------

// Kernel for each list entry:
//   None       own nearest-neighbour stretch (source pixel = floor(x * w / W))
//   Triangle   tent
//   Hermite    cubic B = 0, C = 0
//   Bell       smooth bell
//   BSpline    cubic B = 1, C = 0
//   Lanczos3   sinc windowed, 3 lobes
//   Mitchell   cubic B = 1/3, C = 1/3
//   Nearest    centre-sampled point
//   Linear     tent, accurate rounding
//   FastLinear swscale's fast bilinear
media::ScaleFilter kernelFor(ResampleFilter filter)
{
    using media::ScaleKernel;
    // A NaN is passed for every kernel parameter that this table does not set.
    const double kDefault = std::nan("");
    switch (filter) {
    case ResampleFilter::Triangle: return {ScaleKernel::Bilinear, kDefault, kDefault};
    case ResampleFilter::Hermite: return {ScaleKernel::Bicubic, 0.0, 0.0};
    case ResampleFilter::Bell: return {ScaleKernel::Gauss, kDefault, kDefault};
    case ResampleFilter::BSpline: return {ScaleKernel::Bicubic, 1.0, 0.0};
    case ResampleFilter::Lanczos3: return {ScaleKernel::Lanczos, 3.0, kDefault};
    case ResampleFilter::Mitchell: return {ScaleKernel::Bicubic, 1.0 / 3.0, 1.0 / 3.0};
    case ResampleFilter::Nearest: return {ScaleKernel::Point, kDefault, kDefault};
    // This differs from Triangle only in the fourth field, which the list above describes as
    // accurate rounding.
    case ResampleFilter::Linear: return {ScaleKernel::Bilinear, kDefault, kDefault, true};
    case ResampleFilter::FastLinear: return {ScaleKernel::FastBilinear, kDefault, kDefault};
    case ResampleFilter::None: break;
    }
    // resample never asks for None, so this return serves enum values outside the list.
    return {ScaleKernel::Point, kDefault, kDefault};
}

QImage stretchNearest(const QImage& source, int width, int height)
{
    QImage result = newPicture(width, height);
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int(int64_t(x) * source.width() / width) * 3;
    for (int y = 0; y < height; ++y) {
        const uchar* in = source.constScanLine(int(int64_t(y) * source.height() / height));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const uchar* pixel = in + columns[x];
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
        }
    }
    return result;
}

QImage scaleWithKernel(const QImage& source, int width, int height, const media::ScaleFilter& filter)
{
    QImage result = newPicture(width, height);
    // The scaler writes into the already allocated result; a false return becomes an error naming
    // both sizes.
    if (!media::ScaleRgb888(source, result, filter))
        throw KelvaraError(QStringLiteral("Cannot resample %1x%2 to %3x%4")
                               .arg(source.width()).arg(source.height()).arg(width).arg(height));
    return result;
}

// ---- rotation --------------------------------------------------------------

// Copies pixels for an exact quarter turn: target (x, y) takes the source
// pixel that sourceOf(x, y) names.
template <typename SourceOf>
QImage quarterTurn(const QImage& source, int width, int height, SourceOf sourceOf)
{
    // width and height are the target's size. sourceOf must name a pixel inside source for every
    // target pixel.
    QImage result = newPicture(width, height);
    for (int y = 0; y < height; ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const QPoint from = sourceOf(x, y);
            const uchar* in = source.constScanLine(from.y()) + from.x() * 3;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    return result;
}

QImage rotateFreely(const QImage& source, double degrees, const QColor& background, bool smooth)
{
    QTransform turn;
    turn.rotate(-degrees); // QTransform turns clockwise on screen (y grows down)
    const QRectF bounds = turn.mapRect(QRectF(0, 0, source.width(), source.height()));
    // Subtracting 1e-6 keeps floating-point noise such as 100.0000001 from rounding the side up to
    // 101.
    const int width = qCeil(bounds.width() - 1e-6);
    const int height = qCeil(bounds.height() - 1e-6);
    ImageLimits::check(width, height, QStringLiteral("Result"));
    // The canvas is filled before painting, so the corners that the turned picture leaves
    // uncovered show the background.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(background.rgb());
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        // The origin moves to the canvas centre and the picture is drawn centred on it, so it
        // turns about its own middle.
        painter.translate(width / 2.0, height / 2.0);
        painter.rotate(-degrees);
        painter.drawImage(QPointF(-source.width() / 2.0, -source.height() / 2.0), source);
    }
    return canvas.convertToFormat(QImage::Format_RGB888);
}

// ---- colour models -----------------------------------------------------------
//
// Hue is kept in fixed point, kSector units per 60 degrees, so that a shift
// by whole sectors (120, 180 degrees, ...) moves pixels exactly and a pixel
// costs one integer division. Saturation and value or lightness are only
// recomputed when they are shifted.

constexpr int kSector = 1 << 16;
// Six sectors make 360 degrees, which is 393216 units.
constexpr int kFullTurn = 6 * kSector;

// Halves round away from zero on both sides: 7/2 gives 4 and -7/2 gives -4. The denominator must
// be positive.
int divideRounded(int numerator, int denominator)
{
    return int(numerator >= 0 ? (numerator + denominator / 2) / denominator
                              : -((-numerator + denominator / 2) / denominator));
}

// Hue of a chromatic pixel (delta > 0) in 0 .. kFullTurn - 1.
int fixedHue(int r, int g, int b, int max, int delta)
{
    // Example: (255, 128, 0) with delta 255 gives 128 * 65536 / 255, rounded to 32897, which is
    // about 30.1 degrees. The products stay below 255 * 65536, well inside int.
    int hue;
    if (max == r)
        hue = divideRounded((g - b) * kSector, delta);
    else if (max == g)
        hue = 2 * kSector + divideRounded((b - r) * kSector, delta);
    else
        hue = 4 * kSector + divideRounded((r - g) * kSector, delta);
    // A red-maximum pixel with b > g gives a negative hue, which wraps: -kSector (-60 degrees)
    // becomes 5 * kSector (300 degrees).
    return hue < 0 ? hue + kFullTurn : hue;
}

// Writes the pixel of the given hue whose largest channel is max and whose
// smallest is max - chroma.
void fromFixedHue(int hue, int max, int chroma, uchar* out)
{
    const int min = max - chroma;
    const int sector = hue / kSector;
    // The shift by 16 divides by kSector with rounding. Continuing the example, hue 32897 with max
    // 255 and chroma 255 gives rising = 128, so (255, 128, 0) comes back unchanged.
    const int rising = min + ((chroma * (hue % kSector) + kSector / 2) >> 16);
    const int falling = max - (rising - min);
    int r, g, b;
    switch (sector) {
    case 0: r = max; g = rising; b = min; break;
    case 1: r = falling; g = max; b = min; break;
    case 2: r = min; g = max; b = rising; break;
    case 3: r = min; g = falling; b = max; break;
    case 4: r = rising; g = min; b = max; break;
    // hue must lie in 0 .. kFullTurn - 1, so sector is at most 5.
    default: r = max; g = min; b = falling; break;
    }
    out[0] = uchar(r);
    out[1] = uchar(g);
    out[2] = uchar(b);
}

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }
// Rounds to nearest: 0.5 becomes 128.
int toByte(float unit) { return int(unit * 255 + 0.5f); }

// 1 / n for n = 0..255 (0 for n = 0), so a pixel needs no float division.
constexpr std::array<float, 256> kReciprocals = [] {
    // Entry 0 stays 0, so a black pixel in HSV, or a black or white one in HSL, gets saturation 0
    // instead of a division by zero.
    std::array<float, 256> values{};
    for (int n = 1; n < 256; ++n)
        values[n] = 1.0f / float(n);
    return values;
}();

// New largest channel and chroma of a pixel after the saturation and value shifts.
struct HsvModel {
    static void shift(int max, int min, float saturation, float value, int& newMax, int& chroma)
    {
        // Example: max 200 and min 100 with +10 % saturation give s = 0.5 + 0.1 = 0.6. With no
        // value shift newMax stays 200, chroma becomes 120 and the new minimum is 80.
        const float s = clampUnit((max - min) * kReciprocals[max] + saturation);
        newMax = toByte(clampUnit(max * (1.0f / 255) + value));
        chroma = int(s * newMax + 0.5f);
    }
};

struct HslModel {
    static void shift(int max, int min, float saturation, float lightness, int& newMax, int& chroma)
    {
        // spread is 255 * (1 - |2L - 1|), the HSL saturation denominator in byte units. For max
        // 200 and min 100 it is 210, so s starts at 100 / 210.
        const int spread = 255 - std::abs(max + min - 255);
        const float s = clampUnit((max - min) * kReciprocals[spread] + saturation);
        const float l = clampUnit((max + min) * (1.0f / 510) + lightness);
        const float c = (1 - std::fabs(2 * l - 1)) * s;
        // Both ends are clamped so that newMax stays at most 255 and the new minimum, newMax -
        // chroma, stays at least 0.
        newMax = std::min(255, toByte(l + c / 2));
        chroma = newMax - std::clamp(toByte(l - c / 2), 0, newMax);
    }
};

template <typename Model>
QImage shiftColourModel(const QImage& picture, int hue, int saturation, int third)
{
    const QImage source = asRgb888(picture);
    // Any whole number of turns, negative ones included, with no other shift returns an unaltered
    // copy.
    if (hue % 360 == 0 && saturation == 0 && third == 0)
        return source.copy();
    QImage result = newPicture(source.width(), source.height());
    // Degrees become fixed-point units in 64 bits and are brought into 0 .. kFullTurn - 1 even for
    // negative input: -60 gives -65536, which becomes 327680 (300 degrees).
    const int hueShift = int(((int64_t(hue) * kSector / 60) % kFullTurn + kFullTurn) % kFullTurn);
    // With only the hue moving, each pixel keeps its exact largest channel and chroma, so a
    // whole-sector shift only permutes channel values.
    const bool keepsChroma = saturation == 0 && third == 0;
    const float satShift = saturation / 100.0f, thirdShift = third / 100.0f;
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x, in += 3, out += 3) {
            const int r = in[0], g = in[1], b = in[2];
            const int max = std::max({r, g, b}), min = std::min({r, g, b});
            const int delta = max - min;
            int newMax = max, chroma = delta;
            if (!keepsChroma)
                Model::shift(max, min, satShift, thirdShift, newMax, chroma);
            // A grey pixel gets hue 0. With chroma 0, fromFixedHue writes max to all three
            // channels, so the hue shift leaves it grey.
            const int pixelHue = delta > 0 ? fixedHue(r, g, b, max, delta) : 0;
            // Both terms are below kFullTurn, so one modulo brings the sum back into range.
            fromFixedHue((pixelHue + hueShift) % kFullTurn, newMax, chroma, out);
        }
    }
    return result;
}

} // namespace

ResampleFilter filterFromIndex(int index)
{
    return index >= 0 && index < kResampleFilterCount ? static_cast<ResampleFilter>(index) : ResampleFilter::None;
}

QImage resample(const QImage& picture, int width, int height, ResampleFilter filter)
{
    const QImage source = asRgb888(picture);
    // A side of 0 or less keeps the source's length on that side.
    if (width <= 0)
        width = source.width();
    if (height <= 0)
        height = source.height();
    // An unchanged size returns a copy without running any filter.
    if (width == source.width() && height == source.height())
        return source.copy();
    ImageLimits::check(width, height, QStringLiteral("Result"));
    if (filter == ResampleFilter::None)
        return stretchNearest(source, width, height);
    return scaleWithKernel(source, width, height, kernelFor(filter));
}

QImage crop(const QImage& picture, const QRect& rect)
{
    const QImage source = asRgb888(picture);
    // Parts of rect outside the picture are dropped; if nothing is left, the whole picture is
    // returned as a copy.
    const QRect kept = rect.intersected(source.rect());
    if (kept.isEmpty())
        return source.copy();
    return source.copy(kept);
}

QImage rotate(const QImage& picture, double degrees, const QColor& background, bool smooth)
{
    const QImage source = asRgb888(picture);
    const int w = source.width(), h = source.height();
    const double turns = degrees / 90.0;
    // Only angles that divide exactly into quarter turns, such as 90.0 or -270.0, take the
    // pixel-moving path; 45 is drawn freely.
    if (turns != std::round(turns))
        return rotateFreely(source, degrees, background, smooth);
    // The remainder is made non-negative, so -90 degrees (-1 turn) lands on case 3.
    switch (((int64_t(std::round(turns)) % 4) + 4) % 4) {
    case 1: // a quarter turn to the left: the top row becomes the left column
        // Target (0, 0) takes the source's top-right pixel (w - 1, 0).
        return quarterTurn(source, h, w, [w](int x, int y) { return QPoint(w - 1 - y, x); });
    case 2:
        return quarterTurn(source, w, h, [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); });
    case 3:
        // Target (0, 0) takes the source's bottom-left pixel, which makes a clockwise quarter
        // turn.
        return quarterTurn(source, h, w, [h](int x, int y) { return QPoint(y, h - 1 - x); });
    default:
        return source.copy();
    }
}

QImage flip(const QImage& picture, FlipDirection direction)
{
    const QImage source = asRgb888(picture);
    const int w = source.width(), h = source.height();
    if (direction == FlipDirection::Vertical) {
        QImage result = newPicture(w, h);
        for (int y = 0; y < h; ++y)
            std::copy_n(source.constScanLine(h - 1 - y), w * 3, result.scanLine(y));
        return result;
    }
    // A horizontal flip reuses quarterTurn with a mirrored column and the same size.
    return quarterTurn(source, w, h, [w](int x, int y) { return QPoint(w - 1 - x, y); });
}

QImage equalize(const QImage& picture)
{
    const QImage source = asRgb888(picture);
    std::array<std::array<int64_t, 256>, 3> histogram{};
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, in += 3) {
            ++histogram[0][in[0]];
            ++histogram[1][in[1]];
            ++histogram[2][in[2]];
        }
    }
    const int64_t total = int64_t(source.width()) * source.height();
    std::array<Lut, 3> luts;
    for (int channel = 0; channel < 3; ++channel) {
        const auto& counts = histogram[channel];
        // first is the count of the smallest value present. A non-null picture has at least one
        // pixel, so the search always finds one.
        const int64_t first = *std::find_if(counts.begin(), counts.end(), [](int64_t n) { return n > 0; });
        int64_t cumulative = 0;
        for (int c = 0; c < 256; ++c) {
            cumulative += counts[c];
            // A single-valued channel has nothing to spread and stays as it is.
            luts[channel][c] = total == first ? uchar(c)
                                              : clampByte(Round(double(cumulative - first) * 255 / double(total - first)));
        }
    }
    return mapChannels(source, luts[0], luts[1], luts[2]);
}

QImage negative(const QImage& picture)
{
    // One table serves all three channels.
    Lut lut;
    for (int c = 0; c < 256; ++c)
        lut[c] = uchar(255 - c);
    return mapChannels(picture, lut, lut, lut);
}

QImage contrast(const QImage& picture, int amount)
{
    const QImage source = asRgb888(picture);
    std::array<int64_t, 3> sums{};
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, in += 3) {
            sums[0] += in[0];
            sums[1] += in[1];
            sums[2] += in[2];
        }
    }
    // amount 50 gives k = 6 and amount -25 gives 0.5. At -100, k is 0 and every channel becomes
    // its mean.
    const double k = amount >= 0 ? 1 + amount / 10.0 : 1 - std::sqrt(double(-amount)) / 10.0;
    const double pixels = double(source.width()) * source.height();
    std::array<Lut, 3> luts;
    for (int channel = 0; channel < 3; ++channel) {
        const double mean = double(sums[channel]) / pixels;
        for (int c = 0; c < 256; ++c)
            luts[channel][c] = clampByte(Round(mean + k * (c - mean)));
    }
    return mapChannels(source, luts[0], luts[1], luts[2]);
}

QImage intensity(const QImage& picture, int red, int green, int blue)
{
    return mapChannels(picture, offsetLut(red), offsetLut(green), offsetLut(blue));
}

QImage shiftHsv(const QImage& picture, int hue, int saturation, int value)
{
    // HSV and HSL share the pixel loop; they differ only in the model's shift, which here takes
    // value as its third amount.
    return shiftColourModel<HsvModel>(picture, hue, saturation, value);
}

QImage shiftHsl(const QImage& picture, int hue, int saturation, int lightness)
{
    return shiftColourModel<HslModel>(picture, hue, saturation, lightness);
}

} // namespace ImageOps
