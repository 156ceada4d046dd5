#pragma once
// How large a picture the program agrees to hold. Every reader checks a
// file's declared size against the budget before allocating, so a lying or
// hostile header gives an error instead of gigabytes of memory.
#include <QString>
#include <QtGlobal>

namespace ImageLimits {

// The picture budget, the same for every window and every kelvara-cli
// command: 2^28 pixels (256 megapixels). It admits the largest photos of
// current cameras and phones (16320 x 12240, 200 megapixels) with room to
// spare, while one 32-bit copy of a picture at the budget stays at 1 GiB and
// a 24-bit one at 768 MiB: a job that keeps a few pictures of the budget's
// size still fits in the memory of an ordinary desktop. Jobs that need a
// picture only small are given it reduced while it is decoded, so they never
// hold the full size at all (ImageFile::load with a PictureUse).
constexpr qint64 kMaxPixels = qint64(1) << 28;

inline bool fits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPixels / height;
}

// Raises KelvaraError "<what>: the picture is WxH pixels, more than Kelvara's
// limit of 268,435,456 pixels (256 megapixels)" unless fits().
void check(qint64 width, qint64 height, const QString& what);

// Work pictures: what the transition engines keep four 32-bit canvases of,
// and what every save format can write. ImageMagick's stock resource policy
// holds 16,000 pixels a side, and two 16-bit RGBA copies of the picture
// within its 256 MiB memory and 512 MiB map limits (its PNG and GIF writers
// make a second copy); four 32-bit canvases of this size take 768 MiB.
constexpr int kMaxWorkSide = 16000;
constexpr qint64 kMaxWorkPixels = qint64(48) << 20; // 8192 x 6144

inline bool fitsWork(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxWorkSide && height <= kMaxWorkSide
        && width * height <= kMaxWorkPixels;
}

// Raises KelvaraError "<what>: picture size WxH is too large (at most ...)"
// unless fitsWork().
void checkWork(qint64 width, qint64 height, const QString& what);

// Lets Qt's own image readers allocate a picture of the budget in any of
// their formats (Qt's default stops at 128 MB, below a 36-megapixel photo).
// The limit is process-wide: both programs set it once at start-up.
void applyToQtReaders();

} // namespace ImageLimits
