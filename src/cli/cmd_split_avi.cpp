// kelvara-cli split-avi: the AVI splitter's Run from the command line. The
// video goes into a new video-only AVI file and the audio, unchanged, into a
// WAV-framed file; nothing is re-encoded.
#include "avi/avi_split.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/media/remux/avi_stream_copy.h"

#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage = "usage: kelvara-cli split-avi SOURCE.avi --video OUT.avi --audio OUT.wav [--overwrite]\n";
constexpr const char* kHelp =
    "\n"
    "Copies the first video stream of SOURCE.avi into a new video-only AVI file and\n"
    "its first audio stream, unchanged, into a RIFF WAVE file whose format is the\n"
    "source's own (PCM, MP3, ADPCM, ...). Nothing is re-encoded.\n"
    "\n"
    "  --video OUT.avi   the video output\n"
    "  --audio OUT.wav   the audio output (not written when the source has no audio)\n"
    "  --overwrite       replace outputs that exist\n"
    "\n"
    "example: kelvara-cli split-avi movie.avi --video movie_video.avi --audio movie_audio.wav\n";

struct SplitOptions {
    QString source;
    SplitTargets targets;
    bool overwrite = false;
};

SplitOptions parse(const QStringList& args)
{
    CommandLine line(args);
    SplitOptions options;
    options.targets.video = line.takeOption(QStringLiteral("--video")).value_or(QString());
    options.targets.audio = line.takeOption(QStringLiteral("--audio")).value_or(QString());
    options.overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList sources = line.positionals();
    if (sources.size() != 1 || options.targets.video.isEmpty() || options.targets.audio.isEmpty())
        throw KelvaraError(QStringLiteral("split-avi needs SOURCE.avi, --video OUT.avi and --audio OUT.wav"));
    options.source = sources.first();
    if (QFileInfo(options.targets.video).absoluteFilePath() == QFileInfo(options.targets.audio).absoluteFilePath())
        throw KelvaraError(QStringLiteral("split-avi needs two different output files"));
    return options;
}

// One line per second of video written.
ProgressReport secondsReport()
{
    return [last = int64_t(-1)](int64_t done, int64_t total) mutable {
        const int64_t seconds = ProgressSeconds(done);
        if (seconds != last) {
            last = seconds;
            printProgress(QStringLiteral("split-avi: %1 s of %2 s").arg(seconds).arg(ProgressSeconds(total)));
        }
        return true;
    };
}

} // namespace

int runSplitAvi(const QStringList& args)
{
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    SplitOptions options;
    try {
        options = parse(args);
    } catch (const KelvaraError& error) {
        printError(error.message());
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    checkOutputFree(options.targets.video, options.overwrite);
    checkOutputFree(options.targets.audio, options.overwrite);

    AviStreamCopy source(options.source);
    if (!source.hasVideo())
        throw KelvaraError(options.source + QStringLiteral(": Video pin not found"));
    if (!source.hasAudio())
        printProgress(QStringLiteral("split-avi: Audio pin not found"));
    SplitAvi(source, options.targets, secondsReport());
    return 0;
}
