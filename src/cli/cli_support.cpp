#include "cli/cli_support.h"

#include "cli/cli_options.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Pictures larger than this are refused before any pixel is decoded.
constexpr qint64 kMaxPicturePixels = 8192LL * 8192;

// "WxH" with both sides 1..maxSide; anything else raises KelvaraError with
// `problem` (which names the range) in front of the text.
QSize parseSize(const QString& text, int maxSide, const QString& problem)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    if (size.width() < 1 || size.height() < 1 || size.width() > maxSide || size.height() > maxSide)
        throw KelvaraError(problem + text);
    return size;
}

} // namespace

QSize parseAviFrameSize(const QString& text)
{
    return parseSize(text, 65535, QStringLiteral("--size must be WxH with sides 1..65535, not "));
}

AviPixelFormat parseAviBits(const QString& text)
{
    static const std::pair<const char*, AviPixelFormat> formats[] = {
        {"1", AviPixelFormat::Bits1}, {"4", AviPixelFormat::Bits4}, {"8", AviPixelFormat::Bits8},
        {"24", AviPixelFormat::Bits24}, {"32", AviPixelFormat::Bits32}};
    for (const auto& [bits, format] : formats)
        if (text == QLatin1String(bits))
            return format;
    throw KelvaraError(QStringLiteral("--bits must be 1, 4, 8, 24 or 32, not ") + text);
}

QSize parseCanvasSize(const QString& text)
{
    return parseSize(text, 9999, QStringLiteral("--size must be WxH with sides 1..9999: "));
}

QColor parseBackgroundColor(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw KelvaraError(QStringLiteral("--background must be RRGGBB: ") + text);
    return QColor::fromRgb(text.right(6).toUInt(nullptr, 16));
}

QSize pictureSize(QImageReader& reader, const QString& path)
{
    const QSize size = reader.size();
    if (!size.isValid())
        throw KelvaraError(path + QStringLiteral(": ") + reader.errorString());
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        throw KelvaraError(QStringLiteral("%1: picture too large (%2x%3)").arg(path).arg(size.width()).arg(size.height()));
    return size;
}

void checkReadable(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw KelvaraError(path + QStringLiteral(": file not found"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (folder)
        throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR)));
}

QImage readPicture(const QString& path)
{
    checkReadable(path);
    QImageReader reader(path);
    pictureSize(reader, path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw KelvaraError(path + QStringLiteral(": ") + reader.errorString());
    return picture;
}
