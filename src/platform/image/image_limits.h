#pragma once
// The largest picture the program agrees to hold. Every reader checks a
// file's declared size against it before allocating, so a lying or hostile
// header gives an error instead of gigabytes of memory.
#include <QString>
#include <QtGlobal>

namespace ImageLimits {

// What ImageMagick's stock resource policy lets it hold: 16,000 pixels a
// side, and two 16-bit RGBA copies of the picture within its 256 MiB memory
// and 512 MiB map limits (its PNG and GIF writers make a second copy).
// Every picture that loads within these bounds can therefore be saved in
// every format; the save path still checks the library's live limits, which
// a stricter local policy may lower.
constexpr int kMaxSide = 16000;
constexpr qint64 kMaxPixels = qint64(48) << 20; // 8192 x 6144

inline bool fits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxPixels;
}

// Raises KelvaraError "<what>: picture size WxH is too large" unless fits().
void check(qint64 width, qint64 height, const QString& what);

} // namespace ImageLimits
