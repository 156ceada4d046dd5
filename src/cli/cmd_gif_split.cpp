// kelvara-cli gif-split: every frame of an animated GIF as its own numbered
// picture file, named as the GIF page's "Saves all images to disk" names them
// (NAME000001.EXT, NAME000002.EXT, ...), each the picture a browser shows at
// that frame, at the GIF's screen size (see gif_import.h).
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "gif/gif_import.h"
#include "gif/gif_split.h"
#include "platform/error.h"
#include "platform/image/image_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The resolution the program writes until the user changes it in the Options.
constexpr int kDefaultDpi = 72;

constexpr CliOption kOptions[] = {
    {"--out-dir", "DIR", "an existing folder for the pictures"},
    {"--format", "EXT", "the file type of the pictures (default jpg)"},
    {"--base", "NAME", "the start of every file name (default: the GIF's base name)"},
    {"--overwrite", nullptr, "replace pictures that exist"},
};

int runGifSplit(const CommandLine& line, Console& console);

} // namespace

const CliSubcommand kGifSplitCommand{
    "gif-split", "FILE.gif --out-dir DIR [--format EXT] [--base NAME] [--overwrite]",
    "Writes every frame of an animated GIF as its own picture, as a browser shows it\n"
    "at that frame (at the GIF's screen size):\n"
    "NAME000001.EXT, NAME000002.EXT, ...",
    kOptions, "gif-split clip.gif --out-dir frames --format png", runGifSplit};

namespace {

int runGifSplit(const CommandLine& line, Console& console)
{
    const std::optional<QString> outDir = line.takeOption(QStringLiteral("--out-dir"));
    const QString format = line.takeOption(QStringLiteral("--format")).value_or(QStringLiteral("jpg"));
    const std::optional<QString> base = line.takeOption(QStringLiteral("--base"));
    const bool overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList inputs = line.positionals();
    if (!outDir || inputs.size() != 1)
        throw UsageError(QStringLiteral("gif-split needs FILE.gif and --out-dir DIR"));
    const QString input = inputs.first();
    if (!QFileInfo(*outDir).isDir())
        throw KelvaraError(*outDir + QStringLiteral(": no such folder"));

    SplitNaming naming;
    naming.folder = QDir(*outDir).absolutePath() + u'/';
    naming.base = base.value_or(QFileInfo(input).completeBaseName());
    naming.extension = u'.' + format.toLower().remove(0, format.startsWith(u'.') ? 1 : 0);
    if (!ImageFile::canSave(naming.target(1)))
        throw KelvaraError(format + QStringLiteral(": not a format the program writes"));

    int written = 0;
    const QString error = DecodeGifFile(input, [&](GifImportFrame frame) {
        const QString target = naming.target(++written);
        checkOutputFree(target, overwrite);
        ImageFile::save(frame.picture, target, kDefaultDpi);
        console.progress(QStringLiteral("gif-split: %1").arg(QFileInfo(target).fileName()));
    });
    if (!error.isEmpty())
        throw KelvaraError(error);
    return 0;
}

} // namespace
