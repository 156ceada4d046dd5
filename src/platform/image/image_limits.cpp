#include "platform/image/image_limits.h"

#include "platform/error.h"

namespace ImageLimits {

void check(qint64 width, qint64 height, const QString& what)
{
    if (width <= 0 || height <= 0)
        throw KelvaraError(QStringLiteral("%1: invalid picture size %2x%3").arg(what).arg(width).arg(height));
    if (!fits(width, height))
        throw KelvaraError(QStringLiteral("%1: picture size %2x%3 is too large (at most %4 pixels a side and %5 megapixels)")
                               .arg(what).arg(width).arg(height).arg(kMaxSide).arg(kMaxPixels >> 20));
}

} // namespace ImageLimits
