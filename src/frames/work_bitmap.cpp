#include "frames/work_bitmap.h"

#include "platform/error.h"
#include "platform/image/bmp_codec.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cmath>

namespace {

// The largest frame we agree to decode from the work folder (pixels).
constexpr qint64 kMaxPixels = qint64(1) << 28;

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
    QImageReader reader(path, "BMP");
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    return reader.read();
}

QString WorkBitmapProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    const QByteArray header = file.read(54);
    const auto* data = reinterpret_cast<const uchar*>(header.constData());
    const bool ours = header.size() == 54 && header.startsWith("BM") && qFromLittleEndian<quint32>(data + 30) == 0
        && (qFromLittleEndian<quint16>(data + 28) == 24 || qFromLittleEndian<quint16>(data + 28) == 32);
    if (!ours) {
        // Another kind of bitmap: only a full read can tell.
        return ReadWorkBitmap(path).isNull() ? path + QStringLiteral(": not a readable picture") : QString();
    }
    const qint64 width = qFromLittleEndian<qint32>(data + 18);
    const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(data + 22)));
    const qint64 bits = qFromLittleEndian<quint16>(data + 28);
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
        return path + QStringLiteral(": the bitmap header is damaged");
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 needed = qint64(qFromLittleEndian<quint32>(data + 10)) + stride * (height - 1) + width * bits / 8;
    return file.size() < needed ? path + QStringLiteral(": the file is truncated") : QString();
}
