// kelvara-cli transition A B --kind K --steps N --out-dir DIR [--background RRGGBB] [--overwrite]
//
// Renders the N frames of one AVI transition (steps 1..N of N, PointsPlaced
// reset once before step 1) from A to B, both drawn at (0, 0) on the
// background at A's size, into DIR/0001.bmp ... DIR/NNNN.bmp.
#include "transitions/transition_engine.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/numbers.h"
#include "platform/replacing_file.h"

#include <QBuffer>
#include <QDir>
#include <limits>

namespace {

// The AVI Creator's default background ("$00FFFFFE": blue FF, green FF, red FE).
constexpr QRgb kDefaultBackground = 0xfffeffff;
// Steps beyond this would only fill a disk; a transition of ten minutes at
// 60 frames per second stays well below it.
constexpr int32_t kMaxSteps = 100000;

QRgb parseBackground(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (text.size() != 6 || !ok)
        throw KelvaraError(QStringLiteral("--background needs RRGGBB, got '%1'").arg(text));
    return 0xff000000u | value;
}

int32_t parseCount(const std::optional<QString>& text, const char* option, int32_t lowest, int32_t highest)
{
    if (!text)
        throw UsageError(QStringLiteral("%1 is required").arg(QLatin1String(option)));
    const int32_t value = StrToInt(*text);
    if (value < lowest || value > highest)
        throw KelvaraError(QStringLiteral("%1 must be %2..%3").arg(QLatin1String(option)).arg(lowest).arg(highest));
    return value;
}

QString frameName(const QString& dir, int32_t step)
{
    return QDir(dir).filePath(QStringLiteral("%1.bmp").arg(step, 4, 10, QLatin1Char('0')));
}

void writeBmp(const QImage& picture, const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw KelvaraError(path + QStringLiteral(": the picture cannot be encoded"));
    ReplacingFile::replace(path, bytes);
}

constexpr CliOption kOptions[] = {
    {"--kind", "K", "the transition kind, 0..159 as the AVI Creator lists them"},
    {"--steps", "N", "how many frames the transition takes, 1..100000"},
    {"--out-dir", "DIR", "where the frames go (created when missing)"},
    {"--background", "RRGGBB", "the colour around the pictures (default FEFFFF)"},
    {"--overwrite", nullptr, "replace existing frame files"},
};

int runTransition(const CommandLine& line, Console& console);

} // namespace

const CliSubcommand kTransitionCommand{
    "transition", "A B --kind K --steps N --out-dir DIR [--background RRGGBB] [--overwrite]",
    "Renders the N frames of one AVI Creator transition from picture A to picture B, both\n"
    "drawn at (0, 0) on the background at A's size, into DIR/0001.bmp ... DIR/NNNN.bmp.",
    kOptions, "transition a.png b.png --kind 12 --steps 25 --out-dir frames", runTransition};

namespace {

int runTransition(const CommandLine& line, Console& console)
{
    const auto kindText = line.takeOption(QStringLiteral("--kind"));
    const auto stepsText = line.takeOption(QStringLiteral("--steps"));
    const auto outDir = line.takeOption(QStringLiteral("--out-dir"));
    const auto backgroundText = line.takeOption(QStringLiteral("--background"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList pictures = line.positionals();
    if (pictures.size() != 2)
        throw UsageError(QStringLiteral("transition needs two pictures, A and B"));
    if (!outDir)
        throw UsageError(QStringLiteral("--out-dir is required"));
    const int32_t kind = parseCount(kindText, "--kind", 0, std::numeric_limits<int32_t>::max());
    const int32_t steps = parseCount(stepsText, "--steps", 1, kMaxSteps);
    const QRgb background = backgroundText ? parseBackground(*backgroundText) : kDefaultBackground;

    // The engine keeps four 32-bit pictures of A's size (ImageLimits' work
    // pictures); B is drawn at (0, 0) on them, so only that part of it is read.
    const QSize size = readPictureSize(pictures.at(0));
    readPictureSize(pictures.at(1));
    ImageLimits::checkWork(size.width(), size.height(), pictures.at(0));
    const QImage outgoing = readPicture(pictures.at(0));
    const QImage incoming = readPicture(pictures.at(1), {.topLeft = size});
    const OutputFolder folder(*outDir);
    const OutputCheck apart(pictures);
    for (int32_t a = 1; a <= steps; ++a)
        checkOutputFree(frameName(*outDir, a), overwrite, apart);

    TransitionEngine engine;
    engine.Resize(outgoing.width(), outgoing.height());
    engine.BeginTransition(&outgoing, incoming, background);
    for (int32_t a = 1; a <= steps; ++a) {
        engine.RenderTransitionStep(a, steps, uint32_t(kind));
        writeBmp(engine.TransitionImage, frameName(*outDir, a));
        console.progress(QStringLiteral("%1/%2").arg(a).arg(steps));
    }
    return 0;
}

} // namespace
