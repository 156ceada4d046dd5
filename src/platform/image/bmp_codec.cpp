/*
 * Reads and writes uncompressed 24- and 32-bit Windows bitmaps held entirely in memory.
 * readHeader() checks the file and info headers, returning nullopt for data it does not handle and
 * throwing KelvaraError for a bitmap that is damaged or truncated. decode() uses it to fill an
 * RGB888 QImage, and encode() writes a 24-bit bottom-up file with a 40-byte info header.
 */
#include "platform/image/bmp_codec.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/pixel_rows.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace BmpCodec {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr quint32 kCompressionRgb = 0;

quint16 read16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 read32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
qint32 readSigned32(const uchar* p) { return qFromLittleEndian<qint32>(p); }

// 300 dpi gives lround(300 / 0.0254) = 11811 dots per metre; zero or negative dpi writes 0.
int dotsPerMeter(int dpi) { return dpi > 0 ? int(std::lround(dpi / 0.0254)) : 0; }

KelvaraError damaged(const QString& path, const QString& reason) { return KelvaraError(path + QStringLiteral(": ") + reason); }

} // namespace

std::optional<Header> readHeader(const uchar* data, qint64 size, qint64 fileSize, const QString& path)
{
    // Data without "BM" in at least kHeaderBytes is simply not a bitmap here, so no error is
    // raised.
    if (size < kHeaderBytes || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const quint32 infoSize = read32(data + 14);
    // Info header sizes from 40 to 124 bytes are accepted; only fields inside the 40-byte part are
    // read.
    if (infoSize < kInfoHeaderSize || infoSize > 124)
        return std::nullopt;
    Header header;
    header.bitCount = read16(data + 28);
    // Requires one plane, no compression and 24 or 32 bits per pixel; anything else is declined
    // with nullopt rather than an error.
    if (read16(data + 26) != 1 || read32(data + 30) != kCompressionRgb
        || (header.bitCount != 24 && header.bitCount != 32))
        return std::nullopt;
    header.width = readSigned32(data + 18);
    const qint64 signedHeight = readSigned32(data + 22);
    header.height = signedHeight < 0 ? -signedHeight : signedHeight;
    header.bottomUp = signedHeight > 0;
    ImageLimits::check(header.width, header.height, path);
    // Rows are padded to a multiple of 4 bytes. Width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes: 9 of pixels and 3 of padding.
    header.stride = ((header.width * header.bitCount + 31) / 32) * 4;
    header.pixelOffset = read32(data + 10);
    // The pixels must start past both headers and inside the file.
    if (header.pixelOffset < kFileHeaderSize + infoSize || header.pixelOffset > fileSize)
        throw damaged(path, QStringLiteral("the bitmap header is damaged"));
    // Some writers leave out the padding of the last row; accept that.
    const qint64 needed = header.stride * (header.height - 1) + header.width * (header.bitCount / 8);
    if (fileSize - header.pixelOffset < needed)
        throw damaged(path, QStringLiteral("the file is truncated"));
    header.xDotsPerMeter = readSigned32(data + 38);
    header.yDotsPerMeter = readSigned32(data + 42);
    return header;
}

std::optional<QImage> decode(const uchar* data, qint64 size, const QString& path)
{
    // The whole file is in memory, so its size serves as both the bytes available and the file
    // size.
    const std::optional<Header> header = readHeader(data, size, size, path);
    if (!header)
        return std::nullopt;
    const qint64 width = header->width, height = header->height, stride = header->stride;
    const int bitCount = header->bitCount;
    QImage picture(int(width), int(height), QImage::Format_RGB888);
    if (picture.isNull())
        throw damaged(path, QStringLiteral("not enough memory for the picture"));
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, the picture's row y is file row height - 1 - y.
        const uchar* in = data + header->pixelOffset + stride * (header->bottomUp ? height - 1 - y : y);
        uchar* out = picture.scanLine(y);
        if (bitCount == 24) {
            ReverseRgbRow(in, int(width), out);
            continue;
        }
        // 32-bit pixels are stored as blue, green, red and a fourth byte, which is dropped.
        for (qint64 x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    if (header->xDotsPerMeter > 0 && header->yDotsPerMeter > 0) {
        picture.setDotsPerMeterX(header->xDotsPerMeter);
        picture.setDotsPerMeterY(header->yDotsPerMeter);
    }
    return picture;
}

QByteArray encode(const QImage& picture, int dpi)
{
    const QImage source = picture.format() == QImage::Format_RGB888 ? picture
                                                                    : picture.convertToFormat(QImage::Format_RGB888);
    const qint64 width = source.width(), height = source.height();
    const qint64 stride = ((width * 24 + 31) / 32) * 4;
    const qint64 imageSize = stride * height;
    const qint64 fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    // The file size goes in a 32-bit header field; this limit keeps it within the signed range.
    if (fileSize > 0x7fffffff)
        throw KelvaraError(QStringLiteral("Picture %1x%2 is too large for a bitmap file").arg(width).arg(height));

    // Zero-filled, so row padding and the header fields not written (reserved bytes, colour
    // counts) stay 0.
    QByteArray bytes(qsizetype(fileSize), '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    out[0] = 'B';
    out[1] = 'M';
    qToLittleEndian<quint32>(quint32(fileSize), out + 2);
    qToLittleEndian<quint32>(kHeaderBytes, out + 10);
    uchar* info = out + kFileHeaderSize;
    qToLittleEndian<quint32>(kInfoHeaderSize, info);
    qToLittleEndian<qint32>(qint32(width), info + 4);
    // A positive height declares bottom-up rows, which is why the loop below writes the picture's
    // last row first.
    qToLittleEndian<qint32>(qint32(height), info + 8);
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(24, info + 14);
    qToLittleEndian<quint32>(kCompressionRgb, info + 16);
    qToLittleEndian<quint32>(quint32(imageSize), info + 20);
    qToLittleEndian<qint32>(dotsPerMeter(dpi), info + 24);
    qToLittleEndian<qint32>(dotsPerMeter(dpi), info + 28);

    uchar* pixels = info + kInfoHeaderSize;
    for (qint64 y = 0; y < height; ++y) {
        const uchar* in = source.constScanLine(int(height - 1 - y));
        ReverseRgbRow(in, int(width), pixels + stride * y);
    }
    return bytes;
}

} // namespace BmpCodec
