// kelvara-cli: the headless batch front end over the program's core.
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/frame_memory.h"

#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

struct Subcommand {
    const char* name;
    int (*run)(const QStringList& args);
    const char* usage;
};

constexpr Subcommand kSubcommands[] = {
    {"edit", runEdit,
     "edit FRAME... --op OP --out-dir DIR [--format EXT] [--overwrite]"},
    {"gif", runGif,
     "gif FRAME... --out FILE.gif [--delay MS] [--background RRGGBB] [--size WxH] [--backward] [--overwrite]"},
    {"gif-split", runGifSplit, "gif-split FILE.gif --out-dir DIR [--format EXT] [--base NAME] [--overwrite]"},
    {"gif-transition", runGifTransition,
     "gif-transition A B --kind K --out-dir DIR [--background RRGGBB] [--size WxH] [--overwrite]"},
    {"transition", runTransition,
     "transition A B --kind K --steps N --out-dir DIR [--background RRGGBB] [--overwrite]"},
    {"compressors", runCompressors, "compressors [--size WxH] [--bits 1|4|8|24|32]"},
    {"grab", runGrab,
     "grab VIDEO|DVD [--title N] --out-dir DIR (--in S --out S --every S | --in-frame F --out-frame F --every-frames N)"
     " [--format EXT] [--stamp 0..3] [--overwrite]"},
    {"avi", runAvi,
     "avi SLIDE... --out FILE.avi|.mp4|.mkv --size WxH [--fps TEXT] [--codec FOURCC] [--quality NAME]"
     " [--bits 1|4|8|24|32] [--effect K|random] [--duration S] [--transition S] [--background RRGGBB]"
     " [--no-stretch] [--overwrite]"},
    {"split-avi", runSplitAvi, "split-avi SOURCE.avi --video OUT.avi --audio OUT.wav [--overwrite]"},
};

void printUsage(FILE* stream)
{
    std::fprintf(stream, "usage: kelvara-cli --help | --version\n");
    for (const Subcommand& subcommand : kSubcommands)
        std::fprintf(stream, "       kelvara-cli %s\n", subcommand.usage);
}

} // namespace

int main(int argc, char** argv)
{
    KeepFrameBuffersInHeap();
    // Pictures are drawn with QPainter, which needs a GUI application even
    // without a display; the offscreen platform keeps the tool headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("kelvara-cli"));
    QGuiApplication::setApplicationVersion(QStringLiteral("7.7"));

    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 1 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("kelvara-cli 7.7\n");
        return 0;
    }
    const QString name = args.takeFirst();
    for (const Subcommand& subcommand : kSubcommands) {
        if (name != QLatin1String(subcommand.name))
            continue;
        try {
            return subcommand.run(args);
        } catch (const KelvaraError& error) {
            printError(error.message());
        } catch (const std::exception& error) {
            printError(QString::fromUtf8(error.what()));
        }
        return 1;
    }
    printError(QStringLiteral("unknown subcommand ") + name);
    printUsage(stderr);
    return 1;
}
