#include "frames/work_bitmap.h"

#include "platform/error.h"

#include <QImageReader>
#include <QSaveFile>

namespace {

// The largest frame we agree to decode from the work folder (pixels).
constexpr qint64 kMaxPixels = qint64(1) << 28;

} // namespace

void WriteWorkBitmap(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull() || !file.open(QIODevice::WriteOnly) || !rgb.save(&file, "BMP") || !file.commit()) {
        const QString reason = file.errorString().isEmpty() ? QStringLiteral("no picture") : file.errorString();
        throw KelvaraError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
}

QImage ReadWorkBitmap(const QString& path)
{
    QImageReader reader(path, "BMP");
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    return reader.read();
}
