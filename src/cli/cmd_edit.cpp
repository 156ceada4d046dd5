// kelvara-cli edit: the image editor's operations applied to picture files.
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/image/edit_operation.h"
#include "platform/image/image_file.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

namespace {

// Parses one editor operation from --op and applies it to each picture given on the command line.
// Each result is saved in the output folder under the input's complete base name, with the
// extension from --format or the input's own. Pictures are handled one at a time: output name
// check, load, edit, save, then a progress line. A clash found partway through therefore stops the
// run with the earlier outputs already written. Each saved picture keeps the dots-per-inch of the
// picture it came from.
constexpr CliOption kOptions[] = {
    {"--op", "OP", "the operation: resize:W:H:FILTER (FILTER 0..9 in the editor's list order; a side\n"
                   "of 0 stays as it is), crop:L:T:W:H, rotate:DEG[:smooth] (counter-clockwise),\n"
                   "flip:h, flip:v, equalize, negative, contrast:A, brightness:V, rgb:R:G:B,\n"
                   "hsv:H:S:V or hsl:H:S:L"},
    {"--out-dir", "DIR", "where the edited pictures go (created when missing)"},
    {"--format", "EXT", "the file type of the outputs (default: each input's own)"},
    {"--overwrite", nullptr, "replace outputs that exist"},
};

// Declared here so kEditCommand below can name runEdit before its body appears.
int runEdit(const CommandLine& line, Console& console);

} // namespace

const CliSubcommand kEditCommand{
    "edit", "FRAME... --op OP --out-dir DIR [--format EXT] [--overwrite]",
    "Applies one of the image editor's operations to each picture FRAME and writes the\n"
    "result into DIR under the input's base name.",
    kOptions, "edit *.png --op resize:320:180:2 --out-dir small", runEdit};

namespace {

int runEdit(const CommandLine& line, Console& console)
{
    const std::optional<QString> op = line.takeOption(QStringLiteral("--op"));
    const std::optional<QString> outDir = line.takeOption(QStringLiteral("--out-dir"));
    const std::optional<QString> format = line.takeOption(QStringLiteral("--format"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList frames = line.positionals();
    // --op, --out-dir and at least one picture are required. --format and --overwrite are
    // optional.
    if (!op || !outDir || frames.isEmpty())
        throw UsageError(QStringLiteral("edit needs FRAME..., --op OP and --out-dir DIR"));
    // The operation is parsed once, before any file is touched, so a malformed --op fails with
    // nothing written.
    const EditOperation operation = parseEditOperation(*op);
    const OutputFolder folder(*outDir);
    // The input list is handed to every output name check in the loop.
    const OutputCheck apart(frames);

    // Uncovered corners of a rotation get the colour an applied frame gets.
    const QColor background = QGuiApplication::palette().color(QPalette::Button);
    for (int i = 0; i < frames.size(); ++i) {
        const QFileInfo input(frames[i]);
        // A leading dot in --format is stripped, so ".png" and "png" both give "photo.png".
        // Without --format, "photo.jpeg" keeps "jpeg".
        const QString extension = format ? QString(*format).remove(QRegularExpression(QStringLiteral("^\\.")))
                                         : input.suffix();
        // completeBaseName drops only the last suffix: "a.b.png" with --format jpg becomes
        // "a.b.jpg" in the output folder.
        const QString output = QDir(*outDir).filePath(input.completeBaseName() + u'.' + extension);
        checkOutputFree(output, overwrite, apart);
        const QImage picture = ImageFile::load(frames[i]);
        // The background colour is passed with every operation, but only uncovered rotation
        // corners use it.
        ImageFile::save(applyEditOperation(picture, operation, background), output, ImageFile::dpiOf(picture));
        // Counting starts at 1, so the first line for three inputs reads "edit: 1/3 DIR/name.ext".
        console.progress(QStringLiteral("edit: %1/%2 %3").arg(i + 1).arg(frames.size()).arg(output));
    }
    return 0;
}

} // namespace
