#pragma once
// Reading JPEG files through libjpeg directly: the picture is decoded row by
// row into its one 24-bit QImage, a job that needs less than the full size
// gets it reduced by the decoder itself (1/2, 1/4, 1/8 of each side, at a
// fraction of the work) or only the rows and columns it draws, so a
// 200-megapixel photo for a 640 x 480 frame never occupies 600 MB. Any
// warning of the library (a truncated or damaged file) is an error.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace JpegCodec {

struct Request {
    // Only the rectangle of this size at (0, 0) of the (reduced) picture is
    // wanted; an empty size: all of it.
    QSize topLeft;
    // The largest reduction whose picture keeps both sides at least this
    // large; an empty size: no reduction.
    QSize atLeast;
};

// The size the file's header declares; raises KelvaraError "<path>: <reason>".
QSize size(const QByteArray& bytes, const QString& path);

// Decodes bytes into a Format_RGB888 picture with the file's resolution.
// Raises KelvaraError "<path>: <reason>" for a damaged or truncated file and
// for a picture beyond ImageLimits (checked on the header, before decoding).
QImage decode(const QByteArray& bytes, const Request& request, const QString& path);

} // namespace JpegCodec
