// kelvara-cli compressors [--size WxH] [--bits 1|4|8|24|32]
// Prints the AVI Creator's codec list for a frame size and pixel format (by
// default its own defaults, 100 × 100 at 24 bits), one entry per line.
#include "avi/avi_writer.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

QSize parseSize(const QString& text)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(text);
    const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    if (size.width() < 1 || size.height() < 1 || size.width() > 65535 || size.height() > 65535)
        throw KelvaraError(QStringLiteral("--size must be WxH with sides 1..65535, not ") + text);
    return size;
}

AviPixelFormat parseBits(const QString& text)
{
    static const std::pair<const char*, AviPixelFormat> formats[] = {
        {"1", AviPixelFormat::Bits1}, {"4", AviPixelFormat::Bits4}, {"8", AviPixelFormat::Bits8},
        {"24", AviPixelFormat::Bits24}, {"32", AviPixelFormat::Bits32}};
    for (const auto& [bits, format] : formats)
        if (text == QLatin1String(bits))
            return format;
    throw KelvaraError(QStringLiteral("--bits must be 1, 4, 8, 24 or 32, not ") + text);
}

} // namespace

int runCompressors(const QStringList& args)
{
    CommandLine line(args);
    const QSize size = parseSize(line.takeOption(QStringLiteral("--size")).value_or(QStringLiteral("100x100")));
    const AviPixelFormat format = parseBits(line.takeOption(QStringLiteral("--bits")).value_or(QStringLiteral("24")));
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
