/*
 * Turns an encoder's private AVOption table into CompressorOption records for a settings dialog,
 * and reads chosen values back from stored settings. CompressorOptions walks the table with
 * av_opt_next, skips constant entries and lets describe keep integer, real and boolean options
 * that are neither deprecated nor read-only. An integer option whose unit has constants in the
 * same table becomes a Choice, listing them through constantsOf. OptionValue and OptionValueText
 * convert between stored text and a double.
 */
#include "platform/media/output/compressor_options.h"

#include "platform/media/ffmpeg_raii.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// A constant belongs to an integer option by sharing its unit string; a null unit means it has
// none and stays a plain Integer.
std::vector<std::pair<QString, int64_t>> constantsOf(const AVClass* const* owner, const char* unit)
{
    std::vector<std::pair<QString, int64_t>> constants;
    if (!unit)
        return constants;
    const AVOption* option = nullptr;
    while ((option = av_opt_next(owner, option)))
        if (option->type == AV_OPT_TYPE_CONST && option->unit && std::strcmp(option->unit, unit) == 0)
            constants.emplace_back(QString::fromUtf8(option->name), option->default_val.i64);
    return constants;
}

bool describe(const AVClass* const* owner, const AVOption& source, CompressorOption& option)
{
    // Returning false leaves the option out of the list altogether.
    if (source.flags & (AV_OPT_FLAG_DEPRECATED | AV_OPT_FLAG_READONLY))
        return false;
    option.name = QString::fromUtf8(source.name);
    option.help = QString::fromUtf8(source.help ? source.help : "");
    option.minimum = source.min;
    option.maximum = source.max;
    switch (source.type) {
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64:
    case AV_OPT_TYPE_UINT64:
        option.defaultValue = double(source.default_val.i64);
        option.choices = constantsOf(owner, source.unit);
        option.kind = option.choices.empty() ? CompressorOption::Kind::Integer : CompressorOption::Kind::Choice;
        return true;
    case AV_OPT_TYPE_FLOAT:
    case AV_OPT_TYPE_DOUBLE:
        option.defaultValue = source.default_val.dbl;
        option.kind = CompressorOption::Kind::Real;
        return true;
    case AV_OPT_TYPE_BOOL:
        option.defaultValue = double(source.default_val.i64);
        option.kind = CompressorOption::Kind::Boolean;
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<CompressorOption> CompressorOptions(const AVCodec* codec)
{
    std::vector<CompressorOption> options;
    if (!codec || !codec->priv_class)
        return options;
    const AVClass* const* owner = &codec->priv_class;
    const AVOption* source = nullptr;
    while ((source = av_opt_next(owner, source))) {
        CompressorOption option;
        // Constant entries are skipped here because they only name values of another option, which
        // constantsOf gathers.
        if (source->type != AV_OPT_TYPE_CONST && describe(owner, *source, option))
            options.push_back(std::move(option));
    }
    return options;
}

double OptionValue(const CompressorOption& option, const CompressorSettings& settings)
{
    bool ok = false;
    const double value = settings.value(option.name).toDouble(&ok);
    // A missing key or text that is not a number leaves ok false, so "abc" falls back to the
    // default.
    return ok ? value : option.defaultValue;
}

QString OptionValueText(const CompressorOption& option, double value)
{
    if (option.kind == CompressorOption::Kind::Real)
        return QString::number(value, 'g', 10);
    return QString::number(qint64(value));
}
