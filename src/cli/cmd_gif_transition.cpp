// kelvara-cli gif-transition A B --kind K --out-dir DIR [--background RRGGBB] [--size WxH] [--overwrite]
//
// The nine frames the GIF page's "Add" inserts between two frames, for A and
// B drawn at (0, 0) on the background, as DIR/1.bmp ... DIR/9.bmp.
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "frames/work_bitmap.h"
#include "gif/compose_gif_frame.h"
#include "gif/gif_transition.h"
#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/numbers.h"

#include <QDir>

namespace {

// Reads pictures A and B, each clipped to the canvas, and draws each at (0, 0) on the background
// colour. GenerateGifTransition then produces the steps of the chosen effect, and each step is
// written as a 24-bit bitmap named by its number. The canvas comes from --size or from the larger
// width and height of the two pictures, and must pass both the side limit and the working-memory
// limit. The kind, colour, canvas and every output name are checked before anything is composed,
// so a bad option or an existing file stops the run with nothing written. effectList supplies the
// numbered effect names as extra help text.
constexpr int kMaxCanvasSide = 9999;

constexpr CliOption kOptions[] = {
    {"--kind", "K", "the effect, 0..23 in the list's order (below)"},
    {"--out-dir", "DIR", "where the frames go (created when missing)"},
    {"--background", "RRGGBB", "canvas colour (default FFFFFF)"},
    {"--size", "WxH", "canvas size (default: the larger width and height of A and B)"},
    {"--overwrite", nullptr, "replace existing frame files"},
};

// "Effects:" and "0 CrossDissolve, 1 FadeOutIn, ..." four to a line.
QString effectList()
{
    const QStringList names = GifTransitionNames();
    QString list = QStringLiteral("Effects:");
    // Kind numbers are positions in GifTransitionNames, the same numbers --kind takes. A new
    // indented line starts at each multiple of 4, so kinds 0..3 share the first line and 4..7 the
    // next.
    for (int kind = 0; kind < names.size(); ++kind)
        list += (kind % 4 == 0 ? QStringLiteral("\n  ") : QStringLiteral(", ")) + QString::number(kind) + u' '
                + names.at(kind);
    return list;
}

int runGifTransition(const CommandLine& line, Console& console);

GifTransitionKind parseKind(const QString& text)
{
    const int32_t kind = StrToInt(text);
    // Accepts 0..kGifTransitionKinds-1. The message shows the last valid number and the text
    // exactly as given.
    if (kind < 0 || kind >= kGifTransitionKinds)
        throw KelvaraError(QStringLiteral("--kind must be 0..%1, got %2").arg(kGifTransitionKinds - 1).arg(text));
    return kind;
}

// The effect keeps four 32-bit canvases of this size (ImageLimits' work
// pictures); the pictures' own sizes are checked against the budget first.
QSize canvasSize(const std::optional<QString>& text, const QString& a, const QString& b)
{
    // Both pictures' sizes are read even when --size is given, so an unreadable A or B fails here.
    const QSize pictures = readPictureSize(a).expandedTo(readPictureSize(b));
    const QSize size = text ? parseCanvasSize(*text) : pictures;
    // Two separate limits: each side at most 9999, and the area accepted by ImageLimits::fitsWork.
    // A 9999x9999 canvas can still fail the second one.
    if (size.width() > kMaxCanvasSide || size.height() > kMaxCanvasSide
        || !ImageLimits::fitsWork(size.width(), size.height()))
        throw KelvaraError(QStringLiteral("canvas %1x%2 is too large (at most %3x%3 and %4 megapixels); give --size")
                               .arg(size.width()).arg(size.height()).arg(kMaxCanvasSide)
                               .arg(ImageLimits::kMaxWorkPixels >> 20));
    return size;
}

} // namespace

const CliSubcommand kGifTransitionCommand{
    "gif-transition", "A B --kind K --out-dir DIR [--background RRGGBB] [--size WxH] [--overwrite]",
    "Writes the nine frames the GIF animator's \"Add\" puts between two frames:\n"
    "A and B drawn at (0, 0) on the background, then steps 1..9 of effect K,\n"
    "as DIR/1.bmp ... DIR/9.bmp (24-bit bitmaps).",
    kOptions, "gif-transition a.png b.png --kind 2 --out-dir frames", runGifTransition, effectList};

namespace {

int runGifTransition(const CommandLine& line, Console& console)
{
    const auto kindText = line.takeOption(QStringLiteral("--kind"));
    const auto outDir = line.takeOption(QStringLiteral("--out-dir"));
    const auto backgroundText = line.takeOption(QStringLiteral("--background"));
    const auto sizeText = line.takeOption(QStringLiteral("--size"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList pictures = line.positionals();
    if (pictures.size() != 2 || !kindText || !outDir)
        throw UsageError(QStringLiteral("gif-transition needs A, B, --kind K and --out-dir DIR"));
    const GifTransitionKind kind = parseKind(*kindText);
    const QColor background = backgroundText ? parseBackgroundColor(*backgroundText) : QColor(Qt::white);

    const QSize size = canvasSize(sizeText, pictures.at(0), pictures.at(1));
    // Drawn at (0, 0) on the canvas: what lies beyond it is never decoded.
    const QImage a = readPicture(pictures.at(0), {.topLeft = size});
    const QImage b = readPicture(pictures.at(1), {.topLeft = size});
    const QDir dir(*outDir);
    // Step i goes to "i.bmp" in the output folder, from 1 up to kGifTransitionFrames. The output
    // checks and the writes use this same function.
    const auto framePath = [&dir](int i) { return dir.filePath(QStringLiteral("%1.bmp").arg(i)); };
    const OutputFolder folder(*outDir);
    const OutputCheck apart(pictures);
    for (int i = 1; i <= kGifTransitionFrames; ++i)
        checkOutputFree(framePath(i), overwrite, apart);

    // Both pictures are composed onto full canvases of the same size and background before the
    // effect starts.
    GenerateGifTransition(ComposeGifFrame(size, a, background, QPoint(0, 0)),
                          ComposeGifFrame(size, b, background, QPoint(0, 0)), background,
                          [kind] { return kind; }, [&](int i, const QImage& frame) {
                              WriteWorkBitmap(frame, framePath(i));
                              console.progress(QStringLiteral("gif-transition: frame %1 of %2").arg(i).arg(kGifTransitionFrames));
                              return true;
                          });
    return 0;
}

} // namespace
