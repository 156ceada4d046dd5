#include "platform/ui/thumbnail_reduction.h"

#include "platform/parallel_rows.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Built with -O3: the row loops rely on the vectoriser, except where
// NO_TREE_VECTORIZE says otherwise (GCC only; other compilers take the loop
// as it is).
#if defined(__GNUC__) && !defined(__clang__)
#define NO_TREE_VECTORIZE __attribute__((optimize("no-tree-vectorize")))
#else
#define NO_TREE_VECTORIZE
#endif

namespace {

// Weights of one output pixel's source pixels add up to this, so that a
// byte times its weights still fits 16 bits: 255 x 256 = 65,280.
constexpr int kWeightSum = 256;
// The least work worth handing to another core, in source pixels.
constexpr qint64 kPixelsPerBand = qint64(1) << 21;

// Where red, green, blue and alpha (-1: none) lie within a pixel of a format
// whose bytes can be averaged as they are.
struct ByteLayout {
    int bytesPerPixel;
    int red, green, blue, alpha = -1;
};

std::optional<ByteLayout> byteLayoutOf(QImage::Format format)
{
    // A 32-bit pixel is one native-endian word 0xAARRGGBB.
    constexpr bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    constexpr ByteLayout word{4, little ? 2 : 1, little ? 1 : 2, little ? 0 : 3};
    constexpr ByteLayout wordWithAlpha{4, word.red, word.green, word.blue, little ? 3 : 0};
    switch (format) {
    case QImage::Format_RGB888: return ByteLayout{3, 0, 1, 2};
    case QImage::Format_BGR888: return ByteLayout{3, 2, 1, 0};
    case QImage::Format_RGB32: return word;
    case QImage::Format_ARGB32_Premultiplied: return wordWithAlpha;
    case QImage::Format_RGBX8888: return ByteLayout{4, 0, 1, 2};
    case QImage::Format_RGBA8888_Premultiplied: return ByteLayout{4, 0, 1, 2, 3};
    default: return std::nullopt;
    }
}

// In units of 1/target of a source pixel, output pixel o covers [o*source,
// (o+1)*source) and source pixel p covers [p*target, (p+1)*target) (target
// <= source): whole pixels inside and a share of those at either end.

// The source rows one output row covers: `count` rows from `first`, with
// their weights at `weightsAt` of the table.
struct RowSpan {
    int first;
    int count;
    int weightsAt;
};

struct RowSpans {
    std::vector<RowSpan> spans;     // one per output row
    std::vector<uint16_t> weights;  // each span's add up to kWeightSum
};

// Weights are differences of the rounded running total, so each span's add
// up to kWeightSum exactly and no rounding error builds up along the span.
RowSpans rowSpansOf(int source, int target)
{
    RowSpans result;
    result.spans.reserve(size_t(target));
    for (int o = 0; o < target; ++o) {
        const qint64 start = qint64(o) * source;
        const qint64 end = start + source;
        const auto share = [&](qint64 at) { return int((at - start) * kWeightSum * 2 / source + 1) / 2; };
        const int first = int(start / target);
        const int last = int((end - 1) / target);
        result.spans.push_back({first, last - first + 1, int(result.weights.size())});
        for (int p = first; p <= last; ++p)
            result.weights.push_back(uint16_t(share(std::min(end, qint64(p + 1) * target))
                                              - share(std::max(start, qint64(p) * target))));
    }
    return result;
}

// The source columns one output pixel covers, with exact weights in units of
// 1/target: `firstWeight` for column `first`, `target` for each of the
// `count` - 2 inside, `lastWeight` for the last (when count >= 2). Whole
// columns inside are only added up, which is what makes the pass fast.
struct ColumnSpan {
    int first;
    int count;
    uint32_t firstWeight;
    uint32_t lastWeight;
};

std::vector<ColumnSpan> columnSpansOf(int source, int target)
{
    std::vector<ColumnSpan> result;
    result.reserve(size_t(target));
    for (int o = 0; o < target; ++o) {
        const qint64 start = qint64(o) * source;
        const qint64 end = start + source;
        const int first = int(start / target);
        const int last = int((end - 1) / target);
        const auto firstWeight = uint32_t(std::min(end, qint64(first + 1) * target) - start);
        result.push_back({first, last - first + 1, firstWeight, uint32_t(end - qint64(last) * target)});
    }
    return result;
}

// Sums `rows` source rows of `bytes` bytes into `sums`, each weighed.
void sumRows(const QImage& source, const RowSpan& rows, const uint16_t* weights, int bytes,
             uint16_t* __restrict sums)
{
    const uchar* __restrict in = source.constScanLine(rows.first);
    const uint16_t weight = weights[0];
    for (int i = 0; i < bytes; ++i)
        sums[i] = uint16_t(in[i] * weight);
    for (int r = 1; r < rows.count; ++r) {
        const uchar* __restrict next = source.constScanLine(rows.first + r);
        const uint16_t w = weights[r];
        for (int i = 0; i < bytes; ++i)
            sums[i] = uint16_t(sums[i] + uint16_t(next[i] * w));
    }
}

// One output row from the weighed column sums of its source rows (each a
// byte times kWeightSum). The channel totals then hold a byte times
// kWeightSum x `source` columns, which `reciprocal` (2^40 / that divisor,
// rounded) scales back. A translucent average shows its own colour, as
// converting a premultiplied picture to RGB32 would. Spans are a few columns
// long: the vectoriser's set-up for long ones cost more than it saved.
template <int Bpp, bool Alpha>
NO_TREE_VECTORIZE void
finishRow(const uint16_t* __restrict sums, const std::vector<ColumnSpan>& columns, uint32_t target, uint64_t reciprocal,
          const ByteLayout& layout, QRgb* __restrict out)
{
    constexpr int kChannels = Alpha ? 4 : 3;
    const auto byteOf = [reciprocal](uint64_t total) {
        return std::min<uint32_t>(255, uint32_t((total * reciprocal + (uint64_t(1) << 39)) >> 40));
    };
    // Where each byte of a pixel goes in 0xAARRGGBB.
    uint32_t shift[kChannels];
    for (int c = 0; c < kChannels; ++c)
        shift[c] = c == layout.red ? 16 : c == layout.green ? 8 : c == layout.blue ? 0 : 24;
    for (size_t x = 0; x < columns.size(); ++x) {
        const ColumnSpan& span = columns[x];
        const uint16_t* first = sums + span.first * Bpp;
        const uint16_t* last = first + (span.count - 1) * Bpp;
        uint32_t inside[kChannels] = {};
        for (const uint16_t* pixel = first + Bpp; pixel < last; pixel += Bpp)
            for (int c = 0; c < kChannels; ++c)
                inside[c] += pixel[c];
        QRgb pixel = Alpha ? 0 : 0xff000000u;
        for (int c = 0; c < kChannels; ++c) {
            uint64_t total = uint64_t(first[c]) * span.firstWeight + uint64_t(inside[c]) * target;
            if (span.count >= 2)
                total += uint64_t(last[c]) * span.lastWeight;
            pixel |= byteOf(total) << shift[c];
        }
        out[x] = Alpha ? qUnpremultiply(pixel) | 0xff000000u : pixel;
    }
}

} // namespace

QImage AverageAreas(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.isEmpty() || size.width() > picture.width() || size.height() > picture.height())
        return {};
    const QImage source = byteLayoutOf(picture.format())
        ? picture
        : picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    const ByteLayout layout = *byteLayoutOf(source.format());
    QImage result(size, QImage::Format_RGB32);
    if (source.isNull() || result.isNull())
        return {};
    const std::vector<ColumnSpan> columns = columnSpansOf(source.width(), size.width());
    const RowSpans rows = rowSpansOf(source.height(), size.height());
    const auto target = uint32_t(size.width());
    const uint64_t reciprocal = ((uint64_t(1) << 40) + uint64_t(source.width()) * kWeightSum / 2)
                                / (uint64_t(source.width()) * kWeightSum);
    const int bytes = source.width() * layout.bytesPerPixel;
    // Taken once: scanLine() on the bands' threads would each detach the image.
    uchar* const lines = result.bits();
    const qsizetype lineBytes = result.bytesPerLine();
    const auto reduceRows = [&](int first, int end) {
        // Each row overwrites the sums whole: no need to clear them first.
        const auto sums = std::make_unique_for_overwrite<uint16_t[]>(static_cast<size_t>(bytes));
        for (int y = first; y < end; ++y) {
            const RowSpan& span = rows.spans[size_t(y)];
            sumRows(source, span, rows.weights.data() + span.weightsAt, bytes, sums.get());
            auto* out = reinterpret_cast<QRgb*>(lines + y * lineBytes);
            if (layout.bytesPerPixel == 3)
                finishRow<3, false>(sums.get(), columns, target, reciprocal, layout, out);
            else if (layout.alpha < 0)
                finishRow<4, false>(sums.get(), columns, target, reciprocal, layout, out);
            else
                finishRow<4, true>(sums.get(), columns, target, reciprocal, layout, out);
        }
    };
    // Other cores help only with a large photo: for bands of fewer than
    // kPixelsPerBand source pixels, waiting for a core costs more than it saves.
    const qint64 pixelsPerRow = qint64(source.width()) * rows.spans.front().count;
    ForEachRowBand(size.height(), int(std::max<qint64>(1, kPixelsPerBand / pixelsPerRow)), reduceRows);
    return result;
}

QImage ReduceForThumbnail(const QImage& picture, const QSize& box)
{
    if (picture.isNull())
        return {};
    const QSize target = picture.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (target.width() <= picture.width() && target.height() <= picture.height())
        return AverageAreas(picture, target);
    // Enlarged (a picture smaller than the box): the smooth filter
    // interpolates, which it does well only in 32-bit formats.
    const QImage start = picture.depth() == 32 ? picture
                                               : picture.convertToFormat(picture.hasAlphaChannel()
                                                                             ? QImage::Format_ARGB32_Premultiplied
                                                                             : QImage::Format_RGB32);
    return start.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}
