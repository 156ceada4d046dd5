#include "platform/ui/thumbnail_reduction.h"

#include "platform/parallel_rows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Built with -O3: the row loops rely on the vectoriser.

namespace {

// The block sums fit 16 bits: 16 x 16 x 255 = 65,280.
constexpr int kMaxFactor = 16;
// The least work worth handing to another core, in source pixels.
constexpr qint64 kPixelsPerBand = qint64(1) << 21;

bool averagesAsBytes(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Sets the column sums to `bytes` bytes of a source row.
void startSums(const uchar* __restrict in, int bytes, uint16_t* __restrict sums)
{
    for (int i = 0; i < bytes; ++i)
        sums[i] = in[i];
}

// Adds `bytes` bytes of a source row into the column sums.
void addRow(const uchar* __restrict in, int bytes, uint16_t* __restrict sums)
{
    for (int i = 0; i < bytes; ++i)
        sums[i] = uint16_t(sums[i] + in[i]);
}

// Output pixel x takes the column sums of pixels x*factor … x*factor+factor-1,
// scaled by `reciprocal` (65,536 / factor², rounded). The common factors are
// constants, so the compiler vectorises across pixels.
template <int Bpp, int Factor>
void finishRow(const uint16_t* __restrict sums, int width, int factor, uint32_t reciprocal, uchar* __restrict out)
{
    const int n = Factor > 0 ? Factor : factor;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < Bpp; ++c) {
            uint32_t total = 0;
            for (int i = 0; i < n; ++i)
                total += sums[(x * n + i) * Bpp + c];
            out[x * Bpp + c] = uchar(std::min<uint32_t>(255, (total * reciprocal + 0x8000) >> 16));
        }
    }
}

template <int Bpp>
void finishRow(const uint16_t* sums, int width, int factor, uint32_t reciprocal, uchar* out)
{
    switch (factor) {
    case 2: return finishRow<Bpp, 2>(sums, width, factor, reciprocal, out);
    case 3: return finishRow<Bpp, 3>(sums, width, factor, reciprocal, out);
    case 4: return finishRow<Bpp, 4>(sums, width, factor, reciprocal, out);
    default: return finishRow<Bpp, 0>(sums, width, factor, reciprocal, out);
    }
}

} // namespace

QImage AverageBlocks(const QImage& picture, int factor)
{
    factor = std::clamp(factor, 2, kMaxFactor);
    const QImage source = averagesAsBytes(picture.format())
        ? picture
        : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    if (width == 0 || height == 0)
        return source;
    QImage result(width, height, source.format());
    if (result.isNull())
        return {};
    const int bpp = source.depth() / 8;
    const int bytes = width * factor * bpp;
    const auto reciprocal = uint32_t((65536 + factor * factor / 2) / (factor * factor));
    // Taken once: scanLine() on the bands' threads would each detach the image.
    uchar* const rows = result.bits();
    const qsizetype rowBytes = result.bytesPerLine();
    const auto averageRows = [&](int first, int end) {
        std::vector<uint16_t> sums(static_cast<size_t>(bytes));
        for (int y = first; y < end; ++y) {
            startSums(source.constScanLine(y * factor), bytes, sums.data());
            for (int r = 1; r < factor; ++r)
                addRow(source.constScanLine(y * factor + r), bytes, sums.data());
            uchar* out = rows + y * rowBytes;
            if (bpp == 3)
                finishRow<3>(sums.data(), width, factor, reciprocal, out);
            else
                finishRow<4>(sums.data(), width, factor, reciprocal, out);
        }
    };
    // Other cores help only with a large photo: for bands of fewer than
    // kPixelsPerBand source pixels, waiting for a core costs more than it saves.
    const qint64 pixelsPerRow = qint64(source.width()) * factor;
    ForEachRowBand(height, int(std::max<qint64>(1, kPixelsPerBand / pixelsPerRow)), averageRows);
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    return result;
}

QImage ReduceForThumbnail(const QImage& picture, const QSize& box)
{
    if (picture.isNull())
        return {};
    const QSize target = picture.size().scaled(box, Qt::KeepAspectRatio);
    // Blocks as large as leave at least one and a half times the target's
    // size. What remains is then small enough for Qt's smooth filter to stay
    // on this thread: on a large picture it splits the work over a thread
    // pool and waits for it, which on a busy machine took several times
    // longer than the work itself.
    const int factor = std::min({picture.width() / std::max(1, (3 * target.width() + 1) / 2),
                                 picture.height() / std::max(1, (3 * target.height() + 1) / 2), kMaxFactor});
    QImage start = factor >= 2 ? AverageBlocks(picture, factor) : picture;
    // The smooth filter averages areas only in 32-bit formats; others it
    // resamples, which lets fine patterns alias.
    if (start.depth() != 32)
        start = start.convertToFormat(start.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return start.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}
