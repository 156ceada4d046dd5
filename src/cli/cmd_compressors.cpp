// kelvara-cli compressors [--size WxH] [--bits 1|4|8|24|32]
// Prints the AVI Creator's codec list for a frame size and pixel format (by
// default its own defaults, 100 × 100 at 24 bits), one entry per line.
#include "avi/avi_writer.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"

#include <cstdio>

namespace {

constexpr CliOption kOptions[] = {
    {"--size", "WxH", "the frame size the compressors must take (default 100x100)"},
    {"--bits", "1|4|8|24|32", "the pixel format (default 24)"},
};

int runCompressors(const CommandLine& line, Console&)
{
    const QSize size = parseAviFrameSize(line.takeOption(QStringLiteral("--size")).value_or(QStringLiteral("100x100")));
    const AviPixelFormat format = parseAviBits(line.takeOption(QStringLiteral("--bits")).value_or(QStringLiteral("24")));
    if (!line.positionals().isEmpty())
        throw UsageError(QStringLiteral("compressors takes no file arguments"));

    AviWriter writer;
    writer.Width = size.width();
    writer.Height = size.height();
    writer.SetPixelFormat(format);
    for (const QString& entry : writer.ListCompressors())
        std::printf("%s\n", entry.toUtf8().constData());
    return 0;
}

} // namespace

const CliSubcommand kCompressorsCommand{
    "compressors", "[--size WxH] [--bits 1|4|8|24|32]",
    "Lists the video compressors the AVI Creator offers for a frame size and pixel\n"
    "format, one per line, \"No Compression\" first; `avi --codec` takes their FourCC.",
    kOptions, "compressors --size 640x480", runCompressors};
