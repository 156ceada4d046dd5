#include "frames/work_bitmap.h"

#include "platform/error.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/image_limits.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <optional>

namespace {

// The work folder's own bitmaps through our decoder, which reads whole rows
// from the mapped file: Qt's reader took several times as long, and every
// thumbnail scrolled into view of a long frame list is made from one.
// nullopt for the other bitmap variants; a null picture for a damaged file.
std::optional<QImage> decodeOwnBitmap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const qint64 size = file.size();
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return std::nullopt;
    try {
        const std::optional<QImage> picture = BmpCodec::decode(data, size, path);
        // The format the general reader gives, which the frames' users expect.
        return picture ? std::optional(picture->convertToFormat(QImage::Format_RGB32)) : std::nullopt;
    } catch (const KelvaraError&) {
        return QImage();
    }
}

} // namespace

void WriteWorkBitmap(const QImage& picture, const QString& path)
{
    if (picture.isNull())
        throw KelvaraError(QStringLiteral("Cannot write %1: no picture").arg(path));
    // Our own encoder packs whole rows at once; Qt's BMP writer went pixel by
    // pixel through a 32-bit copy, which dominated every capture and "Add".
    const int dpi = int(std::lround(picture.dotsPerMeterX() * 0.0254));
    const QByteArray bytes = BmpCodec::encode(picture, dpi);
    ReplacingFile::replace(path, bytes);
}

QImage ReadWorkBitmap(const QString& path)
{
    if (std::optional<QImage> own = decodeOwnBitmap(path))
        return *own;
    QImageReader reader(path, "BMP");
    const QSize size = reader.size();
    if (!size.isValid() || !ImageLimits::fits(size.width(), size.height()))
        return {};
    return reader.read();
}

QString WorkBitmapProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    const QByteArray start = file.read(BmpCodec::kHeaderBytes);
    try {
        if (BmpCodec::readHeader(reinterpret_cast<const uchar*>(start.constData()), start.size(), file.size(), path))
            return {};
    } catch (const KelvaraError& problem) {
        return problem.message();
    }
    // Another kind of bitmap: only a full read can tell.
    return ReadWorkBitmap(path).isNull() ? path + QStringLiteral(": not a readable picture") : QString();
}
