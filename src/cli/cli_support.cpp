#include "cli/cli_support.h"

#include "cli/cli_options.h"
#include "platform/error.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace {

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

OutputFolder::OutputFolder(const QString& dir)
{
    const auto fail = [this, &dir](int error) {
        removeEmptyMade();   // no destructor runs for a constructor that throws
        throw KelvaraError(dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
    };
    // Each missing folder from the outermost in, so the cause is the first
    // step that fails, not a later one that only follows from it.
    QStringList missing;
    QString existing = QFileInfo(dir).absoluteFilePath();
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isRoot()) {
        missing.prepend(existing);
        existing = QFileInfo(existing).absolutePath();
    }
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
            made_ << folder;
        else if (errno != EEXIST)
            fail(errno);
    }
    if (!QFileInfo(dir).isDir())
        fail(ENOTDIR);
}

OutputFolder::~OutputFolder() { removeEmptyMade(); }

void OutputFolder::removeEmptyMade() const
{
    // rmdir() removes only empty folders: anything written stays.
    for (auto folder = made_.crbegin(); folder != made_.crend(); ++folder)
        if (::rmdir(QFile::encodeName(*folder).constData()) != 0)
            break;
}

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

void checkReadable(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw KelvaraError(path + QStringLiteral(": file not found"));
    RequireRegularFile(path);
    // Opened once to learn whether it may be read ("Permission denied").
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
}

QSize readPictureSize(const QString& path)
{
    checkReadable(path);
    return ImageFile::pictureSize(path);
}

QImage readPicture(const QString& path, const ImageFile::PictureUse& use)
{
    checkReadable(path);
    return ImageFile::load(path, use);
}
