#pragma once
// The largest picture the program agrees to hold. Every reader checks a
// file's declared size against it before allocating, so a lying or hostile
// header gives an error instead of gigabytes of memory.
#include <QString>
#include <QtGlobal>

namespace ImageLimits {

constexpr int kMaxSide = 16384;
// 128 megapixels: 512 MiB as 32-bit pixels, the most one picture may take.
constexpr qint64 kMaxPixels = qint64(1) << 27;

inline bool fits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxPixels;
}

// Raises KelvaraError "<what>: picture size WxH is too large" unless fits().
void check(qint64 width, qint64 height, const QString& what);

} // namespace ImageLimits
