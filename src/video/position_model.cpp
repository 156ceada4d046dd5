/*
 * Converts between media time, frame numbers, typed text and ruler pixels for the position
 * display. Products are formed in __int128 and brought back to int64 by saturate, so extreme
 * inputs clamp instead of wrapping. LayoutRuler picks a tick step with RulerStep and lays out
 * major ticks, labels and five minor ticks per step. MarkerX and RulerPosition map positions to
 * pixels and back over RulerLength(width), offset by kRulerMargin.
 */
#include "video/position_model.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int64_t saturate(__int128 value)
{
    constexpr int64_t lo = std::numeric_limits<int64_t>::min();
    constexpr int64_t hi = std::numeric_limits<int64_t>::max();
    // Values outside int64 clamp to its nearest limit instead of wrapping.
    return value < lo ? lo : value > hi ? hi : int64_t(value);
}

// Trunc(numerator / denominator) of a 64-bit product in floating point, as
// the conversions are defined; the quotient is kept inside int64.
int64_t truncatedQuotient(__int128 numerator, int64_t denominator)
{
    // A zero denominator gives 0 instead of dividing.
    if (denominator == 0)
        return 0;
    const long double quotient = static_cast<long double>(numerator) / denominator;
    // 9.2e18 lies just under the int64 maximum of about 9.223e18, so the later cast cannot
    // overflow.
    if (quotient >= 9.2e18L)
        return std::numeric_limits<int64_t>::max();
    if (quotient <= -9.2e18L)
        return std::numeric_limits<int64_t>::min();
    return int64_t(std::trunc(quotient));
}

QString twoDigits(int64_t value)
{
    // Pads to at least two digits with zeros: 5 gives "05", and wider values pass through
    // unchanged.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

int64_t HmsToMediaTime(int64_t hours, int64_t minutes, int64_t seconds)
{
    // For example, 1 h 2 min 3 s is 3723 s, which is 37,230,000,000 units.
    return saturate((__int128(hours) * 3600 + __int128(minutes) * 60 + seconds) * kUnitsPerSecond);
}

// Frame f starts at f / rate seconds. Rounding that start up to 100 ns keeps
// both directions exact: a frame lasts far longer than one unit, so
// MediaTimeToFrame(FrameToMediaTime(f)) == f, and the media time of a decoded
// frame (its start, also rounded up) names that frame. The header's frame
// count plays no part: on a damaged file it need not match what is there.
int64_t FrameToMediaTime(int64_t frame, FrameRate rate)
{
    if (!rate.valid())
        return 0;
    const __int128 product = __int128(frame) * rate.den * kUnitsPerSecond;
    const __int128 quotient = product / rate.num;
    // For frame 1 at 30000/1001, the product is 1 * 1001 * 10,000,000 = 10,010,000,000; divided by
    // 30000 that is 333,666.67, which rounds up to 333,667.
    return saturate(quotient + (product % rate.num > 0 ? 1 : 0));
}

int64_t MediaTimeToFrame(int64_t position, FrameRate rate)
{
    if (!rate.valid())
        return 0;
    const __int128 product = __int128(position) * rate.num;
    const __int128 divisor = __int128(rate.den) * kUnitsPerSecond;
    // Integer division truncates toward zero, so a negative product with a remainder takes one off
    // to floor. Back from 333,667: 10,010,010,000 / 10,010,000,000 gives frame 1.
    return saturate(product / divisor - (product % divisor < 0 ? 1 : 0));
}

int64_t SecondsToMediaTime(double seconds)
{
    // Fields hold decimals of at most 7 places: the nearest unit is the value typed.
    return saturate(__int128(std::llround(seconds * double(kUnitsPerSecond))));
}

std::optional<int64_t> DecimalSecondsToMediaTime(const QString& text)
{
    // Up to twelve whole digits and an optional dot with any digits, with spaces around allowed.
    // There is no sign, so negative text is rejected, while "5." is accepted.
    static const QRegularExpression decimal(QStringLiteral("^\\s*(\\d{1,12})(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString fraction = match.captured(2);
    // Zeros past the seventh place are allowed, so "1.00000000" is accepted while "1.00000001" is
    // rejected.
    if (fraction.size() > 7 && fraction.mid(7).contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return std::nullopt; // finer than 100 ns
    // For "2.5", the fraction "5" pads to "5000000", giving 2 * 10,000,000 + 5,000,000 =
    // 25,000,000 units.
    const QString units = (fraction + QStringLiteral("0000000")).left(7);
    return match.captured(1).toLongLong() * kUnitsPerSecond + units.toLongLong();
}

QString HmsText(int64_t position)
{
    const int64_t s = position / kUnitsPerSecond;
    const int64_t hours = s / 3600;
    // Hours are not wrapped and minutes are what is left after whole hours: 3723 s gives
    // "1:02:03", and 90000 s gives "25:00:00".
    return QStringLiteral("%1:%2:%3").arg(hours).arg(twoDigits(s / 60 - 60 * hours), twoDigits(s % 60));
}

QString RulerLabelText(int64_t seconds)
{
    const int64_t h = seconds / 3600;
    const int64_t m = (seconds - 3600 * h) / 60;
    // The same h:mm:ss layout as HmsText, but from whole seconds.
    return QStringLiteral("%1:%2:%3").arg(h).arg(twoDigits(m), twoDigits(seconds - 3600 * h - 60 * m));
}

bool IsAviFile(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("avi");
}

bool FrameFormatOffered(uint32_t frameCount)
{
    // The frame format is offered only for counts from 1 up to 9,999,999.
    return frameCount > 0 && frameCount < 10'000'000;
}

int64_t RulerStep(int64_t total, int rulerLength, PositionFormat format)
{
    static constexpr int64_t kTimeSteps[] = {1, 5, 10, 15, 30, 60, 300, 600, 900, 1800, 3600};
    static constexpr int64_t kFrameSteps[] = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000, 50000, 100000};
    // Capacity is about 22 labels per 980 pixels of ruler. For a length of 980 and 600 s, capacity
    // is 22, q is 27.3, and the first step at least that large is 30.
    const float capacity = float(rulerLength) * 22.0f / 980.0f;
    const float q = float(total) / capacity;
    const auto pick = [q](const auto& steps, int64_t beyond) {
        for (const int64_t step : steps)
            if (q <= float(step))
                return step;
        // Totals that need more than the largest table step use 18000 s or 500000 frames.
        return beyond;
    };
    return format == PositionFormat::Time ? pick(kTimeSteps, 18000) : pick(kFrameSteps, 500000);
}

RulerLayout LayoutRuler(int width, int64_t duration, PositionFormat format, uint32_t frameCount)
{
    const int length = RulerLength(width);
    // In Time the total is whole seconds, so anything under a second counts as 0.
    const int64_t total = format == PositionFormat::Time ? duration / kUnitsPerSecond : int64_t(frameCount);
    RulerLayout layout;
    const auto labelText = [format](int64_t value) {
        return format == PositionFormat::Time ? RulerLabelText(value) : QString::number(value);
    };
    if (total <= 0 || length <= 0) {
        // Shorter than one second: the origin alone.
        layout.majorTicks = {kRulerMargin};
        layout.minorTicks = {kRulerMargin};
        // Each label starts 17 pixels left of its tick.
        layout.labels = {{kRulerMargin - 17, labelText(0)}};
        return layout;
    }
    layout.step = RulerStep(total, length, format);
    const int64_t majors = total / layout.step;
    // Continuing the example of 980 px, step 30 and 600 s: spacing is 49, giving 21 major ticks
    // from the margin to the margin plus 980.
    const float spacing = float(length) * float(layout.step) / float(total);
    for (int64_t e = 0; e <= majors; ++e) {
        const int x = int(std::trunc(float(e) * spacing)) + kRulerMargin;
        layout.majorTicks.push_back(x);
        layout.labels.push_back({int(std::trunc(float(e) * spacing - 17.0f)) + kRulerMargin, labelText(layout.step * e)});
    }
    // Five minor ticks per step: 600 * 5 / 30 = 100, spaced 9.8 pixels apart.
    const int64_t minors = total * 5 / layout.step;
    for (int64_t e = 0; e <= minors; ++e)
        layout.minorTicks.push_back(int(std::trunc(float(e) * spacing / 5.0f)) + kRulerMargin);
    return layout;
}

int MarkerX(int64_t position, int64_t duration, int width)
{
    if (duration == 0)
        return kRulerMargin;
    // The marker sits at the position's share of the ruler length, truncated, then shifted by the
    // margin.
    return int(truncatedQuotient(__int128(RulerLength(width)) * position, duration)) + kRulerMargin;
}

bool RulerAcceptsPoint(int x, int y, int width)
{
    // The click band is fixed at x from 20 to width - 20 and y from 14 to 38, inclusive.
    return x >= 20 && x <= width - 20 && y >= 14 && y <= 38;
}

int64_t RulerPosition(int x, int width, int64_t duration)
{
    // x is clamped onto the ruler; the max keeps the range valid when the width is less than twice
    // the margin. The result undoes MarkerX's mapping.
    const int clamped = std::clamp(x, kRulerMargin, std::max(kRulerMargin, width - kRulerMargin));
    return truncatedQuotient(__int128(clamped - kRulerMargin) * duration, RulerLength(width));
}
