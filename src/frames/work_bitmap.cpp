#include "frames/work_bitmap.h"

#include "platform/error.h"
#include "platform/image/bmp_codec.h"
#include "platform/replacing_file.h"

#include <QImageReader>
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
