// kelvara-cli's argument parsing over an argv built from untrusted bytes
// (arguments separated by NUL): the subcommand lookup, every subcommand's
// option table, the value parsers, and the help texts. Parsing only: no
// subcommand runs, no file is touched.
#include "cli/cli_options.h"
#include "cli/cli_support.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "video/position_model.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr qsizetype kMaxArguments = 64;

QStringList splitArguments(const uint8_t* data, size_t size)
{
    QStringList args;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start <= size && args.size() < kMaxArguments) {
        const void* nul = std::memchr(text + start, '\0', size - start);
        const size_t end = nul ? size_t(static_cast<const char*>(nul) - text) : size;
        args.append(QString::fromUtf8(text + start, qsizetype(end - start)));
        start = end + 1;
    }
    return args;
}

// Every value parser a subcommand applies to an option's text.
void parseValue(const QString& value)
{
    using Parser = void (*)(const QString&);
    static constexpr Parser parsers[] = {
        [](const QString& text) { parseAviFrameSize(text); },
        [](const QString& text) { parseAviBits(text); },
        [](const QString& text) { parseCanvasSize(text); },
        [](const QString& text) { parseBackgroundColor(text); },
        [](const QString& text) { StrToInt(text); },
        [](const QString& text) { DecimalSecondsToMediaTime(text); },
    };
    for (const Parser parser : parsers) {
        try {
            parser(value);
        } catch (const KelvaraError&) {
        }
    }
}

// What the program does with the line before running the subcommand: parse
// it against the table, then take every option the table declares (which
// raises std::logic_error, and so aborts here, if the table and the parser
// disagree).
void parseLine(const CliSubcommand& command, const QStringList& args)
{
    try {
        const CommandLine line(command, args);
        auto visit = [&](const CliOption& option) {
            if (!option.argument) {
                line.takeFlag(QLatin1String(option.name));
            } else if (const std::optional<QString> value = line.takeOption(QLatin1String(option.name))) {
                parseValue(*value);
            }
        };
        for (const CliOption& option : command.options)
            visit(option);
        for (const CliOption& option : CommonCliOptions())
            visit(option);
        line.positionals();
    } catch (const UsageError&) {
        // An unknown option, one given twice or without its value.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList args = splitArguments(data, size);
    const QString first = args.takeFirst();
    if (const CliSubcommand* command = FindCliSubcommand(first)) {
        parseLine(*command, args);
        if (args.contains(QLatin1String("--help")))
            CliHelp(*command);
    } else if (first == QLatin1String("help") && !args.isEmpty()) {
        if (const CliSubcommand* named = FindCliSubcommand(args.first()))
            CliHelp(*named);
    }
    return 0;
}
