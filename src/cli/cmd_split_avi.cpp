// kelvara-cli split-avi: the AVI splitter's Run from the command line. The
// video goes into a new video-only AVI file and the audio, unchanged, into a
// WAV-framed file; nothing is re-encoded.
#include "avi/avi_split.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/media/remux/avi_stream_copy.h"

#include <QFileInfo>

namespace {

// Parses one source and two output paths, checks them, then opens the source with AviStreamCopy.
// SplitAvi copies the video into a new AVI and the audio into a WAV-framed file, with one progress
// line per whole second. A source without video stops the run before SplitAvi is called. A source
// without audio only gets a progress note and is split anyway. Afterwards, any text SplitWarning
// returns is printed as a warning, and the exit code is still 0.
constexpr CliOption kOptions[] = {
    {"--video", "OUT.avi", "the video output"},
    {"--audio", "OUT.wav", "the audio output (not written when the source has no audio)"},
    {"--overwrite", nullptr, "replace outputs that exist"},
};

struct SplitOptions {
    QString source;
    SplitTargets targets;
    bool overwrite = false;
};

SplitOptions parse(const CommandLine& line)
{
    SplitOptions options;
    options.targets.video = line.takeOption(QStringLiteral("--video")).value_or(QString());
    options.targets.audio = line.takeOption(QStringLiteral("--audio")).value_or(QString());
    options.overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    const QStringList sources = line.positionals();
    // Both outputs are required even though the audio file is not written for a source without
    // audio.
    if (sources.size() != 1 || options.targets.video.isEmpty() || options.targets.audio.isEmpty())
        throw UsageError(QStringLiteral("split-avi needs SOURCE.avi, --video OUT.avi and --audio OUT.wav"));
    options.source = sources.first();
    // Compared as absolute paths, so "out.avi" and "./out.avi" count as the same file and are
    // refused.
    if (QFileInfo(options.targets.video).absoluteFilePath() == QFileInfo(options.targets.audio).absoluteFilePath())
        throw UsageError(QStringLiteral("split-avi needs two different output files"));
    return options;
}

// One line per second of video written.
ProgressReport secondsReport(Console& console)
{
    // last starts at -1, so the first call always prints, even at 0 s. The lambda is mutable so
    // last persists between calls, and it always returns true, so the copy is never stopped from
    // here.
    return [&console, last = int64_t(-1)](int64_t done, int64_t total) mutable {
        const int64_t seconds = ProgressSeconds(done);
        if (seconds != last) {
            last = seconds;
            console.progress(QStringLiteral("split-avi: %1 s of %2 s").arg(seconds).arg(ProgressSeconds(total)));
        }
        return true;
    };
}

int runSplitAvi(const CommandLine& line, Console& console)
{
    const SplitOptions options = parse(line);
    // The targets are checked against the source before the overwrite checks and before the source
    // is opened.
    CheckSplitTargets(options.source, options.targets);
    checkOutputFree(options.targets.video, options.overwrite, {});
    checkOutputFree(options.targets.audio, options.overwrite, {});

    AviStreamCopy source(options.source);
    if (!source.hasVideo())
        throw KelvaraError(options.source + QStringLiteral(": Video pin not found"));
    // Missing audio is only a note: the split still runs, writing just the video.
    if (!source.hasAudio())
        console.progress(QStringLiteral("split-avi: Audio pin not found"));
    SplitAvi(source, options.targets, secondsReport(console));
    if (const QString warning = SplitWarning(source); !warning.isEmpty())
        console.warning(warning);
    return 0;
}

} // namespace

const CliSubcommand kSplitAviCommand{
    "split-avi", "SOURCE.avi --video OUT.avi --audio OUT.wav [--overwrite]",
    "Copies the first video stream of SOURCE.avi into a new video-only AVI file and\n"
    "its first audio stream, unchanged, into a RIFF WAVE file whose format is the\n"
    "source's own (PCM, MP3, ADPCM, ...). Nothing is re-encoded. A recording cut\n"
    "short is split as far as it holds whole frames, with a warning.",
    kOptions, "split-avi movie.avi --video movie_video.avi --audio movie_audio.wav", runSplitAvi};
