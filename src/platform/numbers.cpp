/*
 * Implements the shared integer parsing and rounding helpers. StrToInt and StrToIntDef both use
 * parseInteger and differ only in how they report failure. TruncDecimalProduct works on the
 * mantissa and exponent that decimalOf reads from the value's 15-significant-digit text, using
 * 128-bit integers.
 */
#include "platform/numbers.h"

#include "platform/error.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// Parsing is done in 64 bits, then checked against int32, so "2147483648" fails while
// "-2147483648" passes.
std::optional<int32_t> parseInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    qlonglong value = 0;
    if (trimmed.startsWith(u'$'))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(u"-$"))
        value = -trimmed.mid(2).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// A number as its decimal digits: value = mantissa × 10^exponent, the
// mantissa holding at most 15 significant digits.
struct DecimalDigits {
    int64_t mantissa = 0;
    int exponent = 0;
};

// The text is read back into integers: "2.3" gives mantissa 23 and exponent -1, and "1.5e+20"
// gives 15 and -1 + 20 = 19.
DecimalDigits decimalOf(double value)
{
    // to_chars writes a point whatever the user's locale, as printf's %.15g would in "C".
    char text[40];
    // One byte is held back for the terminator written after the digits.
    const std::to_chars_result written
        = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 15);
    *written.ptr = '\0';
    DecimalDigits digits;
    bool fraction = false;
    const char* c = text;
    for (; *c != '\0' && *c != 'e'; ++c) {
        if (*c == '.')
            fraction = true;
        else if (*c >= '0' && *c <= '9') {
            digits.mantissa = digits.mantissa * 10 + (*c - '0');
            digits.exponent -= fraction ? 1 : 0;
        }
    }
    if (*c == 'e') {
        int exponent = 0;
        const char* start = c[1] == '+' ? c + 2 : c + 1;
        std::from_chars(start, written.ptr, exponent);
        digits.exponent += exponent;
    }
    return digits;
}

} // namespace

int32_t StrToInt(const QString& text)
{
    if (const auto value = parseInteger(text))
        return *value;
    throw KelvaraError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int32_t StrToIntDef(const QString& text, int32_t fallback)
{
    return parseInteger(text).value_or(fallback);
}

// Half the divisor is added to the absolute product before dividing, and the sign is restored
// after: MulDiv(7, 1, 2) = (7 + 1) / 2 = 4 and MulDiv(-7, 1, 2) = -4.
int32_t MulDiv(int32_t x, int32_t y, int32_t z)
{
    if (z == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(x) * y;
    const int64_t absProduct = std::llabs(product);
    const int64_t absDivisor = std::llabs(static_cast<int64_t>(z));
    int64_t quotient = (absProduct + absDivisor / 2) / absDivisor;
    if ((product < 0) != (z < 0))
        quotient = -quotient;
    return static_cast<int32_t>(quotient);
}

// Only one loop runs, by the exponent's sign. Scaling up stops once the product passes the
// ceiling, which keeps it well inside 128 bits. For 2.3 × 10: 10 × 23 = 230, and exponent -1
// leaves 23.
int64_t TruncDecimalProduct(double value, int64_t factor, int64_t ceiling)
{
    if (!(value > 0) || factor <= 0 || ceiling <= 0)
        return 0;
    const DecimalDigits digits = decimalOf(value);
    __int128 product = __int128(factor) * digits.mantissa;
    for (int e = digits.exponent; e > 0 && product <= ceiling; --e)
        product *= 10;
    for (int e = digits.exponent; e < 0 && product > 0; ++e)
        product /= 10;   // integer division truncates, as Trunc does
    return int64_t(product > ceiling ? ceiling : product);
}
