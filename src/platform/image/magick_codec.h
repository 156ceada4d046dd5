#pragma once
// Reading and writing pictures through Magick++, always from and to memory so
// that file names are never interpreted by the library and every write can
// be committed atomically by the caller. The library is initialised once,
// with resource limits and a security policy that allows only the coders the
// program names.
#include "platform/image/save_options.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace MagickCodec {

// Decodes the first picture of bytes with the named coder ("PCX", "JP2", ...).
// Raises KelvaraError "<path>: <reason>" for unreadable, corrupt, truncated
// or oversized data. The picture's resolution is kept in dotsPerMeterX/Y.
QImage decode(const QByteArray& bytes, const char* coder, const QString& path);

// The size of the first picture of bytes, from its header where the coder
// can read one alone. Raises KelvaraError "<path>: <reason>" as decode does.
QSize size(const QByteArray& bytes, const char* coder, const QString& path);

// Encodes picture with the named coder, writing dpi where the format holds a
// resolution. Raises KelvaraError "<path>: <reason>" on failure.
QByteArray encode(const QImage& picture, const char* coder, int dpi, const ImageSaveOptions& options,
                  const QString& path);

} // namespace MagickCodec
