#pragma once
// The work folder's own format: uncompressed 24-bit Windows bitmaps. Read
// and written here directly because every editor preview reloads one; the
// other bitmap variants (palettes, RLE, bit fields) go to the general reader.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace BmpCodec {

// The bitmap file header and information header, 54 bytes.
inline constexpr int kHeaderBytes = 54;

// What the header of an uncompressed 24- or 32-bit bitmap says.
struct Header {
    qint64 width = 0;
    qint64 height = 0;         // rows, whichever way they run
    bool bottomUp = true;      // the first row in the file is the picture's last
    int bitCount = 24;         // 24 or 32
    qint64 pixelOffset = 0;    // where the first row starts in the file
    qint64 stride = 0;         // bytes from one row to the next
    qint32 xDotsPerMeter = 0;
    qint32 yDotsPerMeter = 0;
};

// Reads the header at the start of a bitmap file of `fileSize` bytes, of
// which `data` holds the first `size` (at least kHeaderBytes to tell).
// Returns nullopt when the file is not a bitmap of the variant decode
// handles; raises KelvaraError "<path>: <reason>" when the header is
// damaged, declares a picture beyond ImageLimits, or the file is too short
// for the rows it declares.
std::optional<Header> readHeader(const uchar* data, qint64 size, qint64 fileSize, const QString& path);

// Decodes an uncompressed 24- or 32-bit bitmap (alpha ignored) into
// Format_RGB888 with its resolution. Returns nullopt when the file is a
// bitmap variant this fast path does not handle; raises KelvaraError
// "<path>: <reason>" for a damaged, truncated or oversized one.
std::optional<QImage> decode(const uchar* data, qint64 size, const QString& path);

// A 24-bit bottom-up bitmap of the picture with dpi in its header.
QByteArray encode(const QImage& picture, int dpi);

} // namespace BmpCodec
