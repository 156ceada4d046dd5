/*
 * Formats a media position as hours, minutes, seconds and hundredths, each padded to two digits,
 * in one of four separator styles.
 */
#include "platform/settings/time_stamp.h"

namespace {

// At least two digits; hours may need more.
QString twoDigits(int64_t value)
{
    // Hours past 99 simply widen, since arg pads but never truncates.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString TimeStampText(int64_t position, int format)
{
    // 100000 units of 100 ns make one hundredth; 37,234,500,000 gives 372345, shown as 01, 02, 03
    // and 45.
    const int64_t hundredths = position / 100000;
    const QString hh = twoDigits(hundredths / 360000);
    const QString mm = twoDigits(hundredths / 6000 - (hundredths / 360000) * 60);
    const QString ss = twoDigits(hundredths / 100 - (hundredths / 6000) * 60);
    const QString ff = twoDigits(hundredths % 100);
    switch (format) {
    case 0: return QStringLiteral("_%1-%2-%3-%4").arg(hh, mm, ss, ff);
    case 1: return QStringLiteral("_%1.%2.%3,%4").arg(hh, mm, ss, ff);
    case 2: return QStringLiteral("[%1-%2-%3-%4]").arg(hh, mm, ss, ff);
    case 3: return QStringLiteral("[%1.%2.%3,%4]").arg(hh, mm, ss, ff);
    default: return {};
    }
}
