/*
 * Writes a frame with QImageWriter into a QSaveFile, picking the writer from the lower-cased
 * extension and stamping the dpi into the image's dots-per-metre first. Each failure throws
 * KelvaraError naming the path.
 */
#include "video/frame_file.h"

#include "platform/error.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <cmath>

void WriteFramePicture(const QImage& picture, const QString& path, int dpi)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw KelvaraError(QStringLiteral("%1: unsupported image format").arg(path));
    QImage stamped = picture;
    // Dots per metre is dpi divided by 0.0254 metres per inch, rounded; for example, 96 dpi
    // becomes 3779.5, which rounds to 3780.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    stamped.setDotsPerMeterX(dotsPerMeter);
    stamped.setDotsPerMeterY(dotsPerMeter);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KelvaraError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    if (!writer.write(stamped)) {
        // cancelWriting makes sure commit never replaces the target, so a failed write leaves any
        // existing file as it was.
        file.cancelWriting();
        throw KelvaraError(QStringLiteral("%1: %2").arg(path, writer.errorString()));
    }
    if (!file.commit())
        throw KelvaraError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}
