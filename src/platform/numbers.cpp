#include "platform/numbers.h"

#include "platform/error.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace {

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
