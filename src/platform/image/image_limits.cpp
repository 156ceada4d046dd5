/*
 * Raises KelvaraError when a picture size is zero or negative, or when it exceeds the load budget
 * (check) or the save and work budget (checkWork). Messages give the limits in fixed English
 * number format. applyToQtReaders passes the load budget to Qt's image readers as an allocation
 * limit.
 */
#include "platform/image/image_limits.h"

#include "platform/error.h"

#include <QImageReader>
#include <QLocale>

namespace ImageLimits {

namespace {

// "268,435,456" whatever the user's locale: the message is the program's own.
QString grouped(qint64 number)
{
    // Clearing the number options keeps the comma group separators in the output.
    QLocale english(QLocale::English, QLocale::UnitedStates);
    english.setNumberOptions({});
    return english.toString(number);
}

void checkPositive(qint64 width, qint64 height, const QString& what)
{
    if (width <= 0 || height <= 0)
        throw KelvaraError(QStringLiteral("%1: invalid picture size %2x%3").arg(what).arg(width).arg(height));
}

} // namespace

void check(qint64 width, qint64 height, const QString& what)
{
    checkPositive(width, height, what);
    // Shifting by 20 divides by 1,048,576, so the megapixel figure is in binary millions.
    if (!fits(width, height))
        throw KelvaraError(QStringLiteral("%1: the picture is %2x%3 pixels, more than Kelvara's limit of %4 pixels "
                                          "(%5 megapixels)")
                               .arg(what).arg(width).arg(height).arg(grouped(kMaxPixels)).arg(kMaxPixels >> 20));
}

void checkWork(qint64 width, qint64 height, const QString& what)
{
    checkPositive(width, height, what);
    if (!fitsWork(width, height))
        throw KelvaraError(QStringLiteral("%1: picture size %2x%3 is too large (at most %4 pixels a side and %5 megapixels)")
                               .arg(what).arg(width).arg(height).arg(kMaxWorkSide).arg(kMaxWorkPixels >> 20));
}

// QImageReader's allocation limit is in megabytes, so the budget in bytes (kMaxPixels times 8) is
// shifted down by 20.
void applyToQtReaders()
{
    // Eight bytes a pixel: the widest format a Qt reader decodes into (16-bit RGBA).
    QImageReader::setAllocationLimit(int((kMaxPixels * 8) >> 20));
}

} // namespace ImageLimits
