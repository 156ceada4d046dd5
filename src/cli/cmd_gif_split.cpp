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
#include <QFile>
#include <QFileInfo>

namespace {

// The resolution the program writes until the user changes it in the Options.
constexpr int kDefaultDpi = 72;

// The pictures of one run, removed again unless the run keeps them: a run
// that fails part-way leaves no set of frames that looks complete.
class WrittenFrames {
public:
    WrittenFrames() = default;
    ~WrittenFrames()
    {
        for (const QString& path : paths_)
            QFile::remove(path);
    }
    WrittenFrames(const WrittenFrames&) = delete;
    WrittenFrames& operator=(const WrittenFrames&) = delete;

    void add(const QString& path) { paths_ << path; }
    int count() const { return int(paths_.size()); }
    void keep() { paths_.clear(); }

private:
    QStringList paths_;
};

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

    // The whole file is decoded once before anything is written: a file
    // damaged late gives its message and leaves no frames behind, and every
    // output name is checked up front, like the other subcommands do.
    int frames = 0;
    if (const QString error = DecodeGifFile(input, [&frames](const GifImportFrame&) { ++frames; }); !error.isEmpty())
        throw KelvaraError(error);
    const OutputCheck apart({input});
    for (int number = 1; number <= frames; ++number)
        checkOutputFree(naming.target(number), overwrite, apart);

    const QString changed = input + QStringLiteral(": the file changed while it was read");
    WrittenFrames written;
    const QString error = DecodeGifFile(input, [&](GifImportFrame frame) {
        if (written.count() == frames)
            throw KelvaraError(changed);
        const QString target = naming.target(written.count() + 1);
        ImageFile::save(frame.picture, target, kDefaultDpi);
        written.add(target);
        console.progress(QStringLiteral("gif-split: %1").arg(QFileInfo(target).fileName()));
    });
    if (!error.isEmpty() || written.count() != frames)
        throw KelvaraError(changed);
    written.keep();
    return 0;
}

} // namespace
