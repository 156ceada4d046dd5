// kelvara-cli compressors [--size WxH] [--bits 1|4|8|24|32] [--fps TEXT] [--quality NAME]
// Prints the AVI Creator's codec list for a frame size, pixel format, rate
// and quality (by default its own defaults, 100 × 100 at 24 bits, 16 fps,
// High), one entry per line.
#include "avi/avi_composition.h"
#include "avi/avi_writer.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"

#include <cstdio>

namespace {

// Turns the size, bit depth, rate and quality options into AVI Creator settings and prints each
// entry that AviWriter::ListCompressors returns, one per line, after setting those values on a
// fresh writer. Any option left out falls back to its default: 100x100, 24 bits, 16 fps and High.
// All parsing happens before the writer is built, so bad input stops the command before anything
// is printed. The rate and quality errors are raised as UsageError, as are stray file arguments.
constexpr CliOption kOptions[] = {
    {"--size", "WxH", "the frame size the compressors must take (default 100x100)"},
    {"--bits", "1|4|8|24|32", "the pixel format (default 24)"},
    {"--fps", "TEXT", "the frame rate, as avi takes it (default 16)"},
    {"--quality", "NAME", "Highest, \"Very High\", High, Medium or Low (default High)"},
};

int runCompressors(const CommandLine& line, Console&)
{
    const QSize size = parseAviFrameSize(line.takeOption(QStringLiteral("--size")).value_or(QStringLiteral("100x100")));
    const AviPixelFormat format = parseAviBits(line.takeOption(QStringLiteral("--bits")).value_or(QStringLiteral("24")));
    int32_t frameTime = 0;
    // FramesPerSecond and FrameTimeOf report a bad rate as a KelvaraError. Rethrowing only its
    // message as a UsageError makes a wrong --fps fail the same way as the other option mistakes.
    try {
        frameTime = FrameTimeOf(FramesPerSecond(line.takeOption(QStringLiteral("--fps")).value_or(QStringLiteral("16"))));
    } catch (const KelvaraError& error) {
        throw UsageError(error.message());
    }
    const std::optional<uint32_t> quality = AviQualityOf(line.takeOption(QStringLiteral("--quality")).value_or(QStringLiteral("High")));
    // An unknown quality name gives no value. The message then lists every name AviQualityNames
    // knows, separated by commas.
    if (!quality)
        throw UsageError(QStringLiteral("--quality must be one of ") + AviQualityNames().join(QStringLiteral(", ")));
    // Checked after all options are taken, so only real leftover arguments count as file
    // arguments.
    if (!line.positionals().isEmpty())
        throw UsageError(QStringLiteral("compressors takes no file arguments"));

    AviWriter writer;
    writer.Width = size.width();
    writer.Height = size.height();
    writer.SetPixelFormat(format);
    writer.FrameTime = frameTime;
    // The quality is applied last, after size, format and frame time are set. ListCompressors
    // below therefore sees every chosen value at once.
    writer.SetQuality(*quality);
    for (const QString& entry : writer.ListCompressors())
        std::printf("%s\n", entry.toUtf8().constData());
    return 0;
}

} // namespace

const CliSubcommand kCompressorsCommand{
    "compressors", "[--size WxH] [--bits 1|4|8|24|32] [--fps TEXT] [--quality NAME]",
    "Lists the video compressors the AVI Creator offers for a frame size, pixel\n"
    "format, rate and quality, one per line, \"No Compression\" first; `avi --codec`\n"
    "takes their FourCC.",
    kOptions, "compressors --size 640x480", runCompressors};
