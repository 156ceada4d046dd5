// kelvara-cli gif: image files to an animated GIF, byte for byte what "Save
// GIF" writes for a project holding the same frames at offset (0, 0).
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "gif/gif_save.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Pictures larger than this are refused before any pixel is decoded.
constexpr qint64 kMaxPicturePixels = 8192LL * 8192;
constexpr int kMaxCanvasSide = 9999;

QSize pictureSize(QImageReader& reader, const QString& path)
{
    const QSize size = reader.size();
    if (!size.isValid())
        throw KelvaraError(path + QStringLiteral(": ") + reader.errorString());
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        throw KelvaraError(QStringLiteral("%1: picture too large (%2x%3)").arg(path).arg(size.width()).arg(size.height()));
    return size;
}

std::optional<QImage> loadPicture(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path);
    pictureSize(reader, path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw KelvaraError(path + QStringLiteral(": ") + reader.errorString());
    return picture;
}

QSize largestFrame(const QStringList& paths)
{
    QSize largest(0, 0);
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            throw KelvaraError(path + QStringLiteral(": file not found"));
        QImageReader reader(path);
        largest = largest.expandedTo(pictureSize(reader, path));
    }
    return largest;
}

QSize parseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    if (size.isEmpty())
        throw KelvaraError(QStringLiteral("--size must be WxH with sides 1..9999: ") + text);
    return size;
}

QColor parseColor(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw KelvaraError(QStringLiteral("--background must be RRGGBB: ") + text);
    return QColor::fromRgb(text.right(6).toUInt(nullptr, 16));
}

int parseDelay(const QString& text)
{
    bool ok = false;
    const int delay = text.toInt(&ok);
    if (!ok || !GifFrameDelayValid(delay))
        throw KelvaraError(GifFrameDelayWarning().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return delay;
}

} // namespace

int runGif(const QStringList& args)
{
    CommandLine line(args);
    const std::optional<QString> out = line.takeOption(QStringLiteral("--out"));
    const std::optional<QString> delay = line.takeOption(QStringLiteral("--delay"));
    const std::optional<QString> background = line.takeOption(QStringLiteral("--background"));
    const std::optional<QString> size = line.takeOption(QStringLiteral("--size"));
    const bool backward = line.takeFlag(QStringLiteral("--backward"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList frames = line.positionals();
    if (!out || frames.isEmpty())
        throw KelvaraError(QStringLiteral("gif needs FRAME... and --out FILE.gif"));

    GifSaveProject project;
    project.frameDelay = delay ? parseDelay(*delay) : project.frameDelay;
    project.background = background ? parseColor(*background) : project.background;
    project.backward = backward;
    const QSize largest = largestFrame(frames); // also checks that every frame can be read
    project.size = size ? parseSize(*size) : largest;
    if (project.size.width() > kMaxCanvasSide || project.size.height() > kMaxCanvasSide)
        throw KelvaraError(QStringLiteral("canvas larger than 9999x9999; give --size"));
    for (const QString& frame : frames)
        project.frames.push_back({frame, QPoint(0, 0)});
    checkOutputFree(*out, overwrite);

    GifSaveOptions options;
    int reported = -1;
    options.progress = [&](int64_t done, int64_t count) {
        const int percent = static_cast<int>(done * 100 / count);
        if (percent / 10 != reported / 10 || done == count) {
            reported = percent;
            printProgress(QStringLiteral("gif: %1 of %2 frames").arg(done).arg(count));
        }
        return true;
    };
    SaveGifProject(project, loadPicture, *out, options);
    return 0;
}
