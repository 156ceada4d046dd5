#pragma once
// How a player shows a video's stored pictures: with square pixels (a
// picture stored 720 wide for a 16:9 screen is shown about 853 wide), then
// turned and mirrored as the file's display matrix says (phones store
// portrait video as landscape pictures plus a rotation).
#include <QImage>
#include <QSize>
#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

// Quarter turns clockwise, then an optional mirror left to right: these
// two cover all eight ways a display matrix can turn or flip a picture.
struct DisplayOrientation {
    int clockwiseTurns = 0; // 0..3
    bool mirrored = false;

    bool isIdentity() const { return clockwiseTurns == 0 && !mirrored; }
    bool swapsSides() const { return clockwiseTurns % 2 == 1; }
    friend bool operator==(const DisplayOrientation&, const DisplayOrientation&) = default;
};

// The orientation of a display matrix (libavutil's 3x3 layout, 16.16
// fixed point) as players apply it; angles that are not a multiple of
// 90 degrees are left alone. A null matrix is the identity.
DisplayOrientation OrientationOfDisplayMatrix(const int32_t* matrix);

// The size of a stored picture shown with square pixels: the height is
// kept and the width scaled by the sample aspect ratio, rounded to the
// nearest (halves up), as the DVD window does. An unknown ratio, or one
// that would give an empty picture or more than `maxPixels`, keeps `stored`.
QSize SquarePixelSize(QSize stored, AVRational sampleAspect, int64_t maxPixels);

// `picture` turned and mirrored by `orientation`.
QImage Oriented(const QImage& picture, DisplayOrientation orientation);

inline QSize OrientedSize(QSize size, DisplayOrientation orientation)
{
    return orientation.swapsSides() ? size.transposed() : size;
}
