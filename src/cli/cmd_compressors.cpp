// kelvara-cli compressors [--size WxH] [--bits 1|4|8|24|32]
// Prints the AVI Creator's codec list for a frame size and pixel format (by
// default its own defaults, 100 × 100 at 24 bits), one entry per line.
#include "avi/avi_writer.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"

#include <cstdio>

int runCompressors(const QStringList& args)
{
    CommandLine line(args);
    const QSize size = parseAviFrameSize(line.takeOption(QStringLiteral("--size")).value_or(QStringLiteral("100x100")));
    const AviPixelFormat format = parseAviBits(line.takeOption(QStringLiteral("--bits")).value_or(QStringLiteral("24")));
    if (!line.positionals().isEmpty())
        throw KelvaraError(QStringLiteral("compressors takes no file arguments"));

    AviWriter writer;
    writer.Width = size.width();
    writer.Height = size.height();
    writer.SetPixelFormat(format);
    for (const QString& entry : writer.ListCompressors())
        std::printf("%s\n", entry.toUtf8().constData());
    return 0;
}
