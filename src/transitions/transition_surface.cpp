/*
 * Writes into one RGB32 target picture by direct scanline access: clipped copies,
 * nearest-neighbour or smooth stretches, axis-aligned lines, and copies through a region. Box is a
 * half-open rectangle (right and bottom exclusive). A Box whose right or bottom lies before its
 * left or top means a mirrored destination for Stretch. Any operation whose source is the target
 * works from a snapshot, since the source rows would otherwise be overwritten while they are still
 * being read.
 */
#include "transitions/transition_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Orders each pair, so a Box given reversed to mean mirroring can still be used for clipping and
// size.
Box Box::normalized() const
{
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Nothing is clamped, so disjoint boxes give an inverted Box; callers test the result with
// isEmpty.
Box Box::intersected(const Box& other) const
{
    return Box{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
               std::min(bottom, other.bottom)};
}

namespace {

Box boundsOf(const QImage& image)
{
    return Box{0, 0, image.width(), image.height()};
}

// For each of n destination pixels, the index (0 .. m - 1) of the source pixel
// whose span holds the destination pixel's centre; reversed when mirrored.
std::vector<int> nearestMap(int n, int m, bool mirrored)
{
    std::vector<int> map(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The centre of destination pixel k, mapped into the source, picks the pixel; 64-bit
        // products keep large sizes from overflowing. E.g. n = 4, m = 2 gives 0, 0, 1, 1.
        const int index = static_cast<int>((2LL * k + 1) * m / (2LL * n));
        map[static_cast<size_t>(mirrored ? n - 1 - k : k)] = index;
    }
    return map;
}

} // namespace

TransitionSurface::TransitionSurface(QImage& target) : target_(target)
{
    // The later scanline arithmetic assumes four bytes per pixel.
    Q_ASSERT(target.format() == QImage::Format_RGB32);
}

void TransitionSurface::Copy(const QImage& src, const Box& s, QPoint destination)
{
    // Row runs are copied top to bottom, so an overlapping copy within the target would read rows
    // it had already overwritten.
    if (&src == &target_) {
        const QImage snapshot = src.copy();
        Copy(snapshot, s, destination);
        return;
    }
    // Shift the source so that it is addressed in target coordinates, clip
    // against both pictures, then copy row runs.
    const int dx = destination.x() - s.left;
    const int dy = destination.y() - s.top;
    const Box inSource = s.intersected(boundsOf(src));
    const Box shifted{inSource.left + dx, inSource.top + dy, inSource.right + dx, inSource.bottom + dy};
    const Box area = shifted.intersected(boundsOf(target_));
    if (area.isEmpty())
        return;
    // Four bytes per RGB32 pixel, the only format the target holds.
    const size_t bytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top; y < area.bottom; ++y) {
        const uchar* from = src.constScanLine(y - dy) + static_cast<size_t>(area.left - dx) * 4;
        std::memmove(target_.scanLine(y) + static_cast<size_t>(area.left) * 4, from, bytes);
    }
}

void TransitionSurface::Stretch(const QImage& src, const Box& s, const Box& d, StretchMode mode)
{
    if (&src == &target_) {
        const QImage snapshot = src.copy();
        Stretch(snapshot, s, d, mode);
        return;
    }
    const Box source = s.intersected(boundsOf(src));
    const Box dest = d.normalized();
    if (source.isEmpty() || dest.isEmpty())
        return;
    // Mirroring is read from d as given, before normalisation hides it.
    const bool mirrored = d.right < d.left || d.bottom < d.top;
    // An unmirrored same-size stretch is a plain copy, which skips building the index maps.
    if (!mirrored && dest.width() == source.width() && dest.height() == source.height()) {
        Copy(src, source, QPoint(dest.left, dest.top));
        return;
    }
    if (mode == StretchMode::Halftone)
        stretchHalftone(src, source, d);
    else
        stretchPlain(src, source, d);
}

void TransitionSurface::stretchPlain(const QImage& src, const Box& s, const Box& d)
{
    const Box dest = d.normalized();
    const Box area = dest.intersected(boundsOf(target_));
    if (area.isEmpty())
        return;
    // The maps span the whole destination, and clipped rows and columns index into them by their
    // offset from dest.
    const std::vector<int> columns = nearestMap(dest.width(), s.width(), d.right < d.left);
    const std::vector<int> rows = nearestMap(dest.height(), s.height(), d.bottom < d.top);
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(s.top + rows[size_t(y - dest.top)]))
                           + s.left;
        auto* to = reinterpret_cast<QRgb*>(target_.scanLine(y));
        const int* column = columns.data() + (area.left - dest.left);
        for (int x = area.left; x < area.right; ++x)
            to[x] = from[*column++];
    }
}

void TransitionSurface::stretchHalftone(const QImage& src, const Box& s, const Box& d)
{
    const Box dest = d.normalized();
    if (dest.intersected(boundsOf(target_)).isEmpty())
        return;
    // QImage's smooth scaling averages the covered source area when it
    // shrinks and interpolates when it enlarges, which is what halftone
    // stretching does.
    QImage scaled = src.copy(s.toRect()).scaled(dest.width(), dest.height(), Qt::IgnoreAspectRatio,
                                                Qt::SmoothTransformation);
    const bool mirrorX = d.right < d.left;
    const bool mirrorY = d.bottom < d.top;
    if (mirrorX || mirrorY)
        scaled = std::move(scaled).mirrored(mirrorX, mirrorY);
    // The scaled image may come back in another format, and Copy needs four-byte pixels.
    if (scaled.format() != QImage::Format_RGB32)
        scaled.convertTo(QImage::Format_RGB32);
    Copy(scaled, boundsOf(scaled), QPoint(dest.left, dest.top));
}

// Draws only horizontal or vertical lines; equal or diagonal endpoints draw nothing. The start
// pixel is drawn and the end pixel is not, e.g. (5, 2) to (5, 6) fills rows 2 .. 5, and (5, 6) to
// (5, 2) fills rows 3 .. 6.
void TransitionSurface::Line(QPoint from, QPoint to, QRgb colour)
{
    Box line;
    if (from == to)
        return;
    if (from.x() == to.x())
        line = Box{from.x(), std::min(from.y(), to.y() + 1), from.x() + 1, std::max(from.y() + 1, to.y())};
    else if (from.y() == to.y())
        line = Box{std::min(from.x(), to.x() + 1), from.y(), std::max(from.x() + 1, to.x()), from.y() + 1};
    else
        return;
    const Box area = line.intersected(boundsOf(target_));
    for (int y = area.top; y < area.bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(target_.scanLine(y));
        std::fill(row + area.left, row + area.right, colour);
    }
}

// Each rectangle of the region is copied at its own position, so the region decides which target
// pixels take the source.
void TransitionSurface::DrawThrough(const QImage& src, const QRegion& clip)
{
    // Copying the region's rectangles one by one changes exactly the pixels a
    // clipped painter would, without the painter's per-scanline clip set-up,
    // which dominates for regions of many thin bars.
    for (const QRect& r : clip)
        Copy(src, Box{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

void MirroredStretch(TransitionSurface& surface, const QImage& src, const Box& d, const Box& s, MirrorAxis axis)
{
    // Reversing the destination along one axis makes Stretch mirror along that axis, always with
    // halftone scaling.
    const Box destination = axis == MirrorAxis::LeftToRight
                                ? Box{d.right + 1, d.top, d.left - 1, d.bottom}
                                : Box{d.left, d.bottom + 1, d.right, d.top - 1};
    surface.Stretch(src, s, destination, StretchMode::Halftone);
}
