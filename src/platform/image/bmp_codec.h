#pragma once
// The work folder's own format: uncompressed 24-bit Windows bitmaps. Read
// and written here directly because every editor preview reloads one; the
// other bitmap variants (palettes, RLE, bit fields) go to the general reader.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace BmpCodec {

// Decodes an uncompressed 24- or 32-bit bitmap (alpha ignored) into
// Format_RGB888 with its resolution. Returns nullopt when the file is a
// bitmap variant this fast path does not handle; raises KelvaraError
// "<path>: <reason>" for a damaged, truncated or oversized one.
std::optional<QImage> decode(const uchar* data, qint64 size, const QString& path);

// A 24-bit bottom-up bitmap of the picture with dpi in its header.
QByteArray encode(const QImage& picture, int dpi);

} // namespace BmpCodec
