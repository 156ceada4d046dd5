// kelvara-cli gif: image files to an animated GIF, byte for byte what "Save
// GIF" writes for a project holding the same frames at offset (0, 0).
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "gif/gif_save.h"
#include "platform/error.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Builds a GifSaveProject from the given pictures, each placed at (0, 0), and passes it to
// SaveGifProject with a loader that decodes each frame only up to the canvas. Options that are not
// given keep the project's own delay and background. Without --size, the canvas is the largest
// width and largest height over all frames; this needs every picture's size to be read first.
// Every frame is read and the output name is checked before SaveGifProject is called. Progress
// lines come at most once per ten-percent band, plus one for the last frame.
constexpr int kMaxCanvasSide = 9999;

// Frames sit at (0, 0) on the canvas: what lies beyond it is never decoded.
GifFrameLoader pictureLoader(QSize canvas)
{
    // A file that no longer exists gives std::nullopt instead of throwing; any other read goes
    // through readPicture, clipped to the canvas.
    return [canvas](const QString& path) -> std::optional<QImage> {
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return readPicture(path, {.topLeft = canvas});
    };
}

QSize largestFrame(const QStringList& paths)
{
    // Starting from 0x0, expandedTo takes the larger width and the larger height separately. So
    // 100x50 and 60x80 give 100x80, a canvas no single frame fills.
    QSize largest(0, 0);
    for (const QString& path : paths)
        largest = largest.expandedTo(readPictureSize(path));
    return largest;
}

int parseDelay(const QString& text)
{
    bool ok = false;
    const int delay = text.toInt(&ok);
    // Both a non-number and a value GifFrameDelayValid rejects give the same message. Its CRLF
    // line breaks become spaces so the message stays on one line.
    if (!ok || !GifFrameDelayValid(delay))
        throw KelvaraError(GifFrameDelayWarning().replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return delay;
}

constexpr CliOption kOptions[] = {
    {"--out", "FILE.gif", "the GIF file to write"},
    {"--delay", "MS", "the delay of every frame in milliseconds, 40...90000 (default 500)"},
    {"--background", "RRGGBB", "the canvas colour around smaller frames (default FFFFFF)"},
    {"--size", "WxH", "the canvas size, sides 1..9999 (default: the largest frame)"},
    {"--backward", nullptr, "play the frames from last to first"},
    {"--overwrite", nullptr, "replace FILE.gif if it exists"},
};

int runGif(const CommandLine& line, Console& console);

} // namespace

const CliSubcommand kGifCommand{
    "gif", "FRAME... --out FILE.gif [--delay MS] [--background RRGGBB] [--size WxH] [--backward] [--overwrite]",
    "Writes the pictures FRAME..., in order, as an animated GIF: each drawn at (0, 0) on\n"
    "the canvas, the same bytes the GIF animator's \"Save GIF\" writes for such a project.",
    kOptions, "gif frame1.png frame2.png frame3.png --out clip.gif --delay 100", runGif};

namespace {

int runGif(const CommandLine& line, Console& console)
{
    const std::optional<QString> out = line.takeOption(QStringLiteral("--out"));
    const std::optional<QString> delay = line.takeOption(QStringLiteral("--delay"));
    const std::optional<QString> background = line.takeOption(QStringLiteral("--background"));
    const std::optional<QString> size = line.takeOption(QStringLiteral("--size"));
    const bool backward = line.takeFlag(QStringLiteral("--backward"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList frames = line.positionals();
    if (!out || frames.isEmpty())
        throw UsageError(QStringLiteral("gif needs FRAME... and --out FILE.gif"));

    GifSaveProject project;
    // When an option is missing, the project's own initial value is assigned back unchanged.
    project.frameDelay = delay ? parseDelay(*delay) : project.frameDelay;
    project.background = background ? parseBackgroundColor(*background) : project.background;
    project.backward = backward;
    // Runs even when --size is given, so an unreadable frame stops the run before any size or
    // output check.
    const QSize largest = largestFrame(frames); // also checks that every frame can be read
    project.size = size ? parseCanvasSize(*size) : largest;
    // This matters mostly for the default canvas: a 12000x300 picture stops here with the hint to
    // give --size.
    if (project.size.width() > kMaxCanvasSide || project.size.height() > kMaxCanvasSide)
        throw KelvaraError(QStringLiteral("canvas larger than 9999x9999; give --size"));
    for (const QString& frame : frames)
        project.frames.push_back({frame, QPoint(0, 0)});
    // The output name is checked only after every frame has been read and all options are valid.
    checkOutputFree(*out, overwrite, OutputCheck(frames));

    GifSaveOptions options;
    // In C++, -1 / 10 is 0, so frames in the 0..9 percent band print nothing. With 20 frames, done
    // 1 (5 %) is silent, done 2 (10 %) prints, and done 20 prints because done == count.
    int reported = -1;
    options.progress = [&](int64_t done, int64_t count) {
        const int percent = static_cast<int>(done * 100 / count);
        if (percent / 10 != reported / 10 || done == count) {
            reported = percent;
            console.progress(QStringLiteral("gif: %1 of %2 frames").arg(done).arg(count));
        }
        // Always returns true, so the progress callback never stops the save.
        return true;
    };
    SaveGifProject(project, pictureLoader(project.size), *out, options);
    return 0;
}

} // namespace
