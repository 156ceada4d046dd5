#pragma once
// The picture operations of the image editor and the batch tools. Pure
// functions: each takes a picture and returns a new 24-bit one
// (QImage::Format_RGB888); the input is never changed. Any input format is
// accepted; alpha is dropped. Oversized results raise KelvaraError.
#include <QColor>
#include <QImage>
#include <QRect>

namespace ImageOps {

// The editor's "Antialiasing filter:" list, in its order (0..9).
enum class ResampleFilter {
    None,       // plain stretch, no filter
    Triangle,
    Hermite,
    Bell,
    BSpline,
    Lanczos3,
    Mitchell,
    Nearest,
    Linear,
    FastLinear,
};
constexpr int kResampleFilterCount = 10;

// Filter from its list index; out-of-range indexes give None.
ResampleFilter filterFromIndex(int index);

// Scales to width x height with the filter. A width or height of 0 (or less)
// keeps that side of the picture.
QImage resample(const QImage& picture, int width, int height, ResampleFilter filter);

// Keeps the part of the picture inside rect, cut to the picture's bounds.
// A rectangle that misses the picture (or is empty) leaves it unchanged.
QImage crop(const QImage& picture, const QRect& rect);

// Rotates counter-clockwise by degrees. Whole quarter turns are exact pixel
// moves; any other angle grows the picture to hold the rotated one and fills
// the uncovered corners with background, smoothing the edges when smooth.
QImage rotate(const QImage& picture, double degrees, const QColor& background, bool smooth);

enum class FlipDirection { Horizontal, Vertical };
QImage flip(const QImage& picture, FlipDirection direction);

// Histogram equalisation of each channel.
QImage equalize(const QImage& picture);

// Every channel c becomes 255 - c.
QImage negative(const QImage& picture);

// amount -100..100: each channel c becomes mean + k (c - mean), clamped to
// 0..255, where mean is that channel's mean over the picture and
// k = 1 + amount/10 (amount >= 0) or 1 - sqrt(-amount)/10 (amount < 0).
QImage contrast(const QImage& picture, int amount);

// Adds the offsets to red, green and blue, clamped to 0..255.
QImage intensity(const QImage& picture, int red, int green, int blue);

// Hue shifted by hue degrees; saturation and value (lightness) by percent
// points, clamped to 0..100 %.
QImage shiftHsv(const QImage& picture, int hue, int saturation, int value);
QImage shiftHsl(const QImage& picture, int hue, int saturation, int lightness);

} // namespace ImageOps
