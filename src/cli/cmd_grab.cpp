// kelvara-cli grab: the video window's range run in Save mode, from the
// command line: the same sampled positions and the same file names.
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/media/avi_header.h"
#include "platform/media/media_engine.h"
#include "platform/numbers.h"
#include "platform/settings/app_settings.h"
#include "video/dvd_range_source.h"
#include "video/engine_range_source.h"
#include "video/range_capture.h"
#include "video/range_picture_writer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Samples a video over a range given either in seconds or in frame numbers, and saves each sampled
// picture under the same file names the video window uses. For a DVD path the source is a
// DvdRangeSource for the chosen title. Any other file goes through a muted MediaEngine, and AVI
// files also supply a header frame count. saveRange validates the range against these facts and
// checks every output name before decoding. It then runs RunRange with a hook that hands each
// picture to a RangePictureWriter. The writer's outcome is examined before how the run ended, so
// write failures and low disk space take precedence. Every non-zero exit prints a message first.
constexpr CliOption kOptions[] = {
    {"--out-dir", "DIR", "where the pictures go (created when missing)"},
    {"--in", "SECONDS", "the first position, in seconds (to 0.0000001 s)"},
    {"--out", "SECONDS", "the last position: sampling stops before it"},
    {"--every", "SECONDS", "the step between two pictures"},
    {"--in-frame", "F", "the first position, as a frame number (AVI files)"},
    {"--out-frame", "F", "the last position, as a frame number"},
    {"--every-frames", "N", "the step between two pictures, in frames"},
    {"--format", "EXT", "the file type of the pictures (default bmp)"},
    {"--stamp", "0..3", "the position text in the file names: 0 _hh-mm-ss-ff, 1 _hh.mm.ss,ff,\n"
                        "2 [hh-mm-ss-ff], 3 [hh.mm.ss,ff] (default 0)"},
    {"--title", "N", "which title of a DVD to grab, from 1 (default 1)"},
    {"--overwrite", nullptr, "replace pictures that exist"},
};

// The option name appears in the error, so a bad --every reads "--every: 'x' is not a number of
// seconds ...".
int64_t seconds(const QString& option, const QString& text)
{
    const std::optional<int64_t> value = DecimalSecondsToMediaTime(text);
    if (!value)
        throw KelvaraError(QStringLiteral("%1: '%2' is not a number of seconds (0 or more, to 0.0000001 s)")
                               .arg(option, text));
    return *value;
}

// The parsed command line. The range texts stay as strings until the video is known, because frame
// positions need the stream's rate and frame count.
struct GrabOptions {
    QString video;
    QString outDir;
    QString extension;
    int stamp = 0;
    bool overwrite = false;
    PositionFormat format = PositionFormat::Time;
    std::optional<QString> in, out, every, inFrame, outFrame, everyFrames;
    // Set only when --title is given, and then always 1 or more.
    std::optional<int> title;
};

GrabOptions parse(const CommandLine& line)
{
    GrabOptions options;
    options.outDir = line.takeOption(QStringLiteral("--out-dir")).value_or(QString());
    options.extension = line.takeOption(QStringLiteral("--format")).value_or(QStringLiteral("bmp"));
    options.stamp = StrToInt(line.takeOption(QStringLiteral("--stamp")).value_or(QStringLiteral("0")));
    options.overwrite = line.takeFlag(QStringLiteral("--overwrite"));
    options.in = line.takeOption(QStringLiteral("--in"));
    options.out = line.takeOption(QStringLiteral("--out"));
    options.every = line.takeOption(QStringLiteral("--every"));
    options.inFrame = line.takeOption(QStringLiteral("--in-frame"));
    options.outFrame = line.takeOption(QStringLiteral("--out-frame"));
    options.everyFrames = line.takeOption(QStringLiteral("--every-frames"));
    if (const std::optional<QString> title = line.takeOption(QStringLiteral("--title"))) {
        options.title = StrToInt(*title);
        if (*options.title < 1)
            throw KelvaraError(QStringLiteral("--title must be 1 or more"));
    }
    const QStringList positionals = line.positionals();
    if (positionals.size() != 1 || options.outDir.isEmpty())
        throw UsageError(QStringLiteral("grab needs one VIDEO and --out-dir DIR"));
    options.video = positionals.first();
    if (options.stamp < 0 || options.stamp > 3)
        throw KelvaraError(QStringLiteral("--stamp must be 0..3"));
    // Each triple counts only when all three of its options are present. time == frames rejects
    // both triples, neither triple, and partial mixes such as --in, --out with --every-frames.
    const bool time = options.in && options.out && options.every;
    const bool frames = options.inFrame && options.outFrame && options.everyFrames;
    if (time == frames)
        throw KelvaraError(QStringLiteral("give either --in, --out and --every or --in-frame, --out-frame and --every-frames"));
    options.format = time ? PositionFormat::Time : PositionFormat::Frame;
    // Only one leading dot is removed, so ".png" and "png" both give ".png" in the file names.
    if (options.extension.startsWith(QLatin1Char('.')))
        options.extension.remove(0, 1);
    return options;
}

// What the range runs over: its length in time, the frame count its header
// states (AVI files; 0 otherwise) and the stream's frame rate.
struct VideoFacts {
    // Both callers replace a reported duration of 0 by 1, so this is never 0 when the range is
    // checked.
    int64_t duration = 1;
    // Left at 0 for DVDs and non-AVI files, and frame ranges are then refused with the message in
    // request below.
    uint32_t frameCount = 0;
    FrameRate rate;
};

// A time range converts each of its three texts to media time and carries no frame information. A
// frame range is built by FrameRange from the frame numbers, the rate and the header's frame
// count.
RangeRequest request(const GrabOptions& options, const VideoFacts& video)
{
    if (options.format == PositionFormat::Time)
        return {seconds(QStringLiteral("--in"), *options.in), seconds(QStringLiteral("--out"), *options.out),
                seconds(QStringLiteral("--every"), *options.every), std::nullopt};
    if (!FrameFormatOffered(video.frameCount) || !video.rate.valid())
        throw KelvaraError(options.video + QStringLiteral(": frame positions need an AVI file with a video stream"));
    return FrameRange(StrToInt(*options.inFrame), StrToInt(*options.outFrame), StrToInt(*options.everyFrames),
                      video.rate, video.frameCount);
}

// What is wrong with a range the window would answer "Define position correctly please." to.
QString invalidRangeReason(const GrabOptions& options, const RangeRequest& range, int64_t duration)
{
    // The checks run in a fixed order: the step first, then in before out, otherwise the end of
    // the video. So --in 20 --out 10 --every 0 reports the step, not the order.
    const bool frames = options.format == PositionFormat::Frame;
    const QString in = frames ? QStringLiteral("--in-frame") : QStringLiteral("--in");
    const QString out = frames ? QStringLiteral("--out-frame") : QStringLiteral("--out");
    // For frames, the length is the range's frame count, or 0 when it has none. For time, it is
    // the duration in seconds, e.g. 90000000 units at 10000000 per second gives "9 s".
    const QString length = frames ? QStringLiteral("%1 frames").arg(range.frames ? range.frames->count : 0)
                                  : QStringLiteral("%1 s").arg(double(duration) / kUnitsPerSecond);
    if (range.step <= 0)
        return QStringLiteral("%1 must be above 0").arg(frames ? QStringLiteral("--every-frames") : QStringLiteral("--every"));
    if (range.in >= range.out)
        return QStringLiteral("%1 must be before %2").arg(in, out);
    // Reached for any failure RangeIsValid finds beyond the two above, not only an out past the
    // end.
    return QStringLiteral("%1 must lie before the end of the video (%2)").arg(out, length);
}

// The sampled positions of `source` saved as image files; the exit code.
int saveRange(const GrabOptions& options, const QString& baseName, RangeSource& source, const VideoFacts& video,
              Console& console)
{
    const RangeRequest range = request(options, video);
    // RangeIsValid checks against the duration; RangeProblem then checks the range against the
    // position format.
    if (!RangeIsValid(range, video.duration))
        throw KelvaraError(options.video + QStringLiteral(": ") + invalidRangeReason(options, range, video.duration));
    if (const QString problem = RangeProblem(range, options.format); !problem.isEmpty())
        throw KelvaraError(options.video + QStringLiteral(": ") + problem);
    const OutputFolder folder(options.outDir);
    const OutputCheck apart({options.video});

    const SaveTarget target{QDir(options.outDir).absolutePath() + QLatin1Char('/'), baseName,
                            QLatin1Char('.') + options.extension};
    // The same function names the files in the check below and in the write hook, so the names
    // checked are the names written.
    const auto pathAt = [&](int64_t position) {
        return SavedFramePath(target, options.format,
                              PositionText(options.format, position, video.rate, options.stamp));
    };
    const int64_t count = RangeSampleCount(range);
    // Every sample's name is checked before RunRange decodes anything, so a clash stops the run
    // with no pictures written.
    for (int64_t i = 0; i < count; ++i)
        checkOutputFree(pathAt(RangeSamplePosition(range, i)), options.overwrite, apart);

    // Pictures are written at the resolution from AppSettings. The progress line shows only the
    // file name, not the folder.
    RangePictureWriter writer(AppSettings{}.resolution, {}, [&console](const QString& path) {
        console.progress(QStringLiteral("grab: %1").arg(QFileInfo(path).fileName()));
    });
    RangeHooks hooks;
    hooks.takeSample = [&](const QImage& picture, int64_t position) {
        // A failed write becomes SampleResult::Failed for the run. The detailed reason comes from
        // writer.failure() below.
        return writer.write(picture, pathAt(position)) ? SampleResult::Continue : SampleResult::Failed;
    };
    const RangeRun run = RunRange(range, source, hooks);
    // finish is examined before run.end, so a failed write or low disk space is reported even when
    // the run also ended early.
    switch (writer.finish()) {
    case RangePictureWriter::Outcome::Failed:
        console.error(writer.failure());
        return 1;
    case RangePictureWriter::Outcome::LowSpace:
        console.error(QStringLiteral("Not enough free disk space. Process is stopped."));
        return 1;
    case RangePictureWriter::Outcome::Written:
        break;
    }
    if (run.end == RangeEnd::Completed)
        return 0;
    // A run that ended at the video's end gets VideoEndedText. Every other incomplete end is
    // reported as a frame that could not be decoded.
    if (run.end == RangeEnd::VideoEnded)
        console.error(options.video + QStringLiteral(": ")
                      + VideoEndedText(range, run, options.format, video.rate, QStringLiteral("written")));
    else
        console.error(options.video + QStringLiteral(": a frame could not be decoded"));
    return 1;
}

// A DVD title: times count from the title's start, pictures at display size.
int grabDvd(const GrabOptions& options, Console& console)
{
    DvdRangeSource source(options.video, options.title.value_or(1));
    // With no frame count and an invalid FrameRate, request refuses frame positions, so a DVD
    // accepts only --in, --out and --every.
    const VideoFacts video{source.duration() == 0 ? 1 : source.duration(), 0, FrameRate{}};
    // A folder has no extension to add to its name: VIDEO_TS_00-00-01-00.bmp;
    // an image is named as a file: disc_iso_00-00-01-00.bmp.
    const QFileInfo disc(options.video);
    const QString baseName = disc.isDir() ? disc.fileName() : ProposedSaveName(options.video);
    return saveRange(options, baseName, source, video, console);
}

int runGrab(const CommandLine& line, Console& console)
{
    const GrabOptions options = parse(line);
    // DVD paths are routed first, so --title is refused for every other kind of video.
    if (IsDvdPath(options.video))
        return grabDvd(options, console);
    if (options.title)
        throw KelvaraError(
            QStringLiteral("--title needs a DVD (a VIDEO_TS folder, its VIDEO_TS.IFO or an .iso image)"));
    // Only an AVI header supplies a frame count; every other file gets 0.
    const uint32_t frameCount = IsAviFile(options.video) ? AviVideoFrameCount(options.video) : 0;
    MediaEngine engine(nullptr, MediaEngine::Sound::Mute);
    engine.connectFile(options.video);
    // A file without a video stream ends with the engine's own error text.
    if (!engine.hasVideo())
        throw KelvaraError(engine.errorText());
    const VideoFacts video{engine.duration() == 0 ? 1 : engine.duration(), frameCount, engine.frameRate()};
    EngineRangeSource source(engine);
    return saveRange(options, ProposedSaveName(options.video), source, video, console);
}

} // namespace

const CliSubcommand kGrabCommand{
    "grab",
    "VIDEO|DVD [--title N] --out-dir DIR (--in S --out S --every S | --in-frame F --out-frame F --every-frames N)"
    " [--format EXT] [--stamp 0..3] [--overwrite]",
    "Saves pictures of VIDEO sampled over a range, as the video window's range capture\n"
    "does in Save mode: the same positions and the same file names (base name \"movie_avi\"\n"
    "for movie.avi, then the position text, then the extension). DVD is a VIDEO_TS folder,\n"
    "its VIDEO_TS.IFO or an .iso image of the disc: times count from the start of title N,\n"
    "and the pictures come at the display size with square pixels (4:3 PAL 768x576,\n"
    "16:9 PAL 1024x576).",
    kOptions, "grab movie.avi --out-dir frames --in 10 --out 20 --every 0.5 --format png", runGrab};
