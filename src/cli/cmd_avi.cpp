// kelvara-cli avi SLIDE... --out FILE.avi --size WxH [--fps TEXT] [--codec FOURCC] [--quality NAME]
//     [--bits 1|4|8|24|32] [--effect K|random] [--duration S] [--transition S] [--background RRGGBB]
//     [--no-stretch] [--overwrite]
//
// The AVI Creator's "Write AVI" for a list whose slides all carry the same
// effect, duration and transition. FILE.mp4 and FILE.mkv get that container
// instead, H.264 unless --codec names another compressor.
#include "avi/avi_composition.h"
#include "avi/avi_writer.h"
#include "avi/slide_list.h"
#include "avi/slide_show_sinks.h"
#include "cli/cli_support.h"
#include "cli/subcommands.h"
#include "platform/error.h"
#include "platform/media/output/container_video_file.h"
#include "platform/numbers.h"
#include "transitions/transition_kinds.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

// The longest slide time accepted: an hour.
constexpr double kMaxSeconds = 3600;

// Rows are matched by exact name. Where these options are parsed, each row must be read with the
// matching takeOption or takeFlag, or checkDeclared throws logic_error.
constexpr CliOption kOptions[] = {
    {"--out", "FILE", "the file to write (.avi, .mp4 or .mkv)"},
    {"--size", "WxH", "the frame size, sides 1..65535"},
    {"--fps", "TEXT", "frames per second, the whole part of TEXT (default 16; 23.976 gives 23)"},
    {"--codec", "FOURCC", "a compressor of `kelvara-cli compressors` (default: No Compression for\n"
                          ".avi, H264 for .mp4 and .mkv)"},
    {"--quality", "NAME", "Highest, \"Very High\", High, Medium or Low (default High)"},
    {"--bits", "N", "AVI pixel format: 1, 4, 8, 24 or 32 bits (default 24)"},
    {"--effect", "K|random", "transition kind 0..159 into every slide, or a random kind 1..159 each\n"
                             "(default 0, none)"},
    {"--duration", "S", "seconds each slide is on screen, transition included (default 2)"},
    {"--transition", "S", "seconds of each transition (default 1)"},
    {"--background", "RRGGBB", "the colour around pictures smaller than the frame (default 000000)"},
    {"--no-stretch", nullptr, "keep each picture's own size instead of stretching it to the frame"},
    {"--overwrite", nullptr, "replace FILE if it exists"},
};

// The parsed job. Its defaults are overwritten in parseJob by each option's documented default.
struct AviJob {
    QStringList slides;
    AviCompositionSettings settings;
    QString codec;
    // 8000 is the default value, replaced by the quality that parseJob looks up for the name
    // "High".
    uint32_t quality = 8000;
    AviPixelFormat bits = AviPixelFormat::Bits24;
    // nullopt asks slideList to pick random effects; a number gives every slide that kind.
    std::optional<uint32_t> effect = 0;   // nullopt: random
    double duration = 2;
    double transition = 1;
    bool overwrite = false;
};

std::optional<uint32_t> parseEffect(const QString& text)
{
    if (text == QLatin1String("random"))
        return std::nullopt;
    bool ok = false;
    const int kind = text.toInt(&ok);
    // Any kind from 0 up to, but not including, TransitionKindCount is accepted; non-numbers fail
    // because toInt sets ok to false.
    if (!ok || kind < 0 || kind >= TransitionKindCount)
        throw UsageError(QStringLiteral("--effect must be 0..159 or random, not ") + text);
    return uint32_t(kind);
}

// Seconds as a decimal text with a point; the frame counts are taken from its
// digits, so 2.3 s at 10 fps is 23 frames.
double parseSeconds(const QString& text, const char* option)
{
    // Up to four integer digits and an optional point with up to nine fraction digits. "2.", ".5",
    // "-1" and "1e3" do not match; a failed match gives -1, which the range check rejects.
    static const QRegularExpression decimal(QStringLiteral("^\\d{1,4}(\\.\\d{1,9})?$"));
    const double seconds = decimal.match(text).hasMatch() ? text.toDouble() : -1;
    // "9999" matches the pattern but is over kMaxSeconds (3600) and so is rejected too.
    if (seconds < 0 || seconds > kMaxSeconds)
        throw UsageError(QStringLiteral("%1 must be seconds from 0 to %2, not %3")
                             .arg(QLatin1String(option)).arg(kMaxSeconds).arg(text));
    return seconds;
}

QRgb parseBackground(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw UsageError(QStringLiteral("--background must be RRGGBB, not ") + text);
    // Six hex digits with the alpha byte forced opaque: "ff8000" gives 0xffff8000. Unlike
    // parseBackgroundColor, a leading '#' is refused here.
    return 0xff000000u | text.toUInt(nullptr, 16);
}

AviJob parseJob(const CommandLine& line)
{
    // The wrapper turns any KelvaraError from the shared parsers into a UsageError, so a bad
    // --size, --bits or --fps exits with status 2 rather than 1.
    try {
        AviJob job;
        const auto out = line.takeOption(QStringLiteral("--out"));
        const auto size = line.takeOption(QStringLiteral("--size"));
        const auto fps = line.takeOption(QStringLiteral("--fps"));
        const auto codec = line.takeOption(QStringLiteral("--codec"));
        const auto quality = line.takeOption(QStringLiteral("--quality"));
        const auto bits = line.takeOption(QStringLiteral("--bits"));
        const auto effect = line.takeOption(QStringLiteral("--effect"));
        const auto duration = line.takeOption(QStringLiteral("--duration"));
        const auto transition = line.takeOption(QStringLiteral("--transition"));
        const auto background = line.takeOption(QStringLiteral("--background"));
        job.settings.StretchImages = !line.takeFlag(QStringLiteral("--no-stretch"));
        job.overwrite = line.takeFlag(QStringLiteral("--overwrite"));
        job.slides = line.positionals();
        // The three required parts are checked before any value is parsed, so a missing one is
        // reported ahead of a malformed one.
        if (!out || !size || job.slides.isEmpty())
            throw UsageError(QStringLiteral("avi needs SLIDE..., --out FILE and --size WxH"));

        job.settings.FileName = *out;
        const QSize frame = parseAviFrameSize(*size);
        job.settings.Width = frame.width();
        job.settings.Height = frame.height();
        job.settings.FpsText = fps.value_or(QStringLiteral("16"));
        // The result is discarded; the call is made only so that a bad rate throws here.
        FramesPerSecond(job.settings.FpsText);   // a bad rate is a usage error
        job.settings.Background = parseBackground(background.value_or(QStringLiteral("000000")));
        const bool container = IsContainerTarget(*out);
        // For .avi with no --codec the codec stays empty, which stands for no compression.
        job.codec = codec.value_or(container ? QStringLiteral("H264") : QString());
        if (const auto value = AviQualityOf(quality.value_or(QStringLiteral("High"))))
            job.quality = *value;
        else
            throw UsageError(QStringLiteral("--quality must be one of ") + AviQualityNames().join(QStringLiteral(", ")));
        job.bits = parseAviBits(bits.value_or(QStringLiteral("24")));
        job.effect = parseEffect(effect.value_or(QStringLiteral("0")));
        job.duration = parseSeconds(duration.value_or(QStringLiteral("2")), "--duration");
        job.transition = parseSeconds(transition.value_or(QStringLiteral("1")), "--transition");
        return job;
    } catch (const UsageError&) {
        throw;
    } catch (const KelvaraError& error) {
        throw UsageError(error.message());
    }
}

SlideList slideList(const AviJob& job)
{
    SlideList list;
    for (const QString& file : job.slides) {
        // Each file is checked as it is read, so the first unreadable slide stops the run before
        // any output exists.
        checkReadable(file);
        const Slide slide{file, 0, 0, job.effect.value_or(0), job.duration, job.transition};
        // The refused count includes the current slide: with 10 slides, a failure when 7 are in
        // the list reports 3.
        if (!list.insert(list.count(), slide))
            throw KelvaraError(SlidesRefusedMessage(int(job.slides.size()) - list.count()));
    }
    // With --effect random, the placeholder kind 0 given above is replaced on every slide.
    if (!job.effect)
        list.randomEffects();
    return list;
}

// One line at every tenth of the frames, and the status texts.
AviCompositionReport progressOn(Console& console)
{
    AviCompositionReport report;
    // Shared by both callbacks, so a status text can reset it and force the next progress line to
    // print.
    auto reported = std::make_shared<int64_t>(-1);
    report.progress = [&console, reported](int64_t done, int64_t total) {
        // Progress is bucketed into tenths: with 250 frames, frames 25 to 49 fall in bucket 1, so
        // a line is printed only when the bucket changes.
        const int64_t tenth = total > 0 ? done * 10 / total : 0;
        if (tenth != *reported) {
            *reported = tenth;
            console.progress(QStringLiteral("avi: %1 of %2 frames").arg(done).arg(total));
        }
        return true;
    };
    report.status = [&console, reported](const QString& text) {
        *reported = -1;
        if (!text.isEmpty())
            console.progress(QStringLiteral("avi: ") + text.mid(4));
    };
    return report;
}

// A compressor that cannot write the job's size, rate and quality into its
// file is refused before any slide is read, with the encoder's reason.
void checkCodec(const AviJob& job)
{
    // Without an encoder for the four-character code, the probe is skipped and the writer reports
    // the problem itself.
    if (!HasEncoderFor(job.codec.left(4)))
        return;   // the writer's own "No compressor for ... available"
    const QString& file = job.settings.FileName;
    const QString container = ContainerFormatFor(file);
    // Container targets are always probed with 24 bits, whatever --bits says.
    const AviPixelFormat bits = container.isEmpty() ? job.bits : AviPixelFormat::Bits24;
    const CompressorTarget target{DibLayout::make(job.settings.Width, job.settings.Height, bits),
                                  FrameTimeOf(FramesPerSecond(job.settings.FpsText)), 1000, job.quality,
                                  container.isEmpty() ? QStringLiteral("avi") : container};
    // One cache serves both calls, so the message call can reuse what the refusal check already
    // found.
    CompressorProbeCache cache;
    if (!CompressorRefusal(job.codec.left(4), target, &cache).isEmpty())
        throw KelvaraError(file + QStringLiteral(": ") + CompressorRefusalMessage(job.codec.left(4), target, &cache));
}

int writeJob(const AviJob& job, Console& console)
{
    // The order matters: the codec is checked, then the slides are read, then the output path is
    // checked, all before anything is written.
    checkCodec(job);
    const SlideList list = slideList(job);
    checkOutputFree(job.settings.FileName, job.overwrite, OutputCheck(job.slides));
    // .mp4 and .mkv go through ContainerSink with only codec and quality. Only the AVI path below
    // uses --bits and the writer's own size and frame-time settings.
    if (IsContainerTarget(job.settings.FileName)) {
        ContainerSink sink(job.codec, job.quality);
        WriteSlideShow(list.slides(), job.settings, sink, progressOn(console));
        return 0;
    }
    AviWriter writer;
    writer.Width = job.settings.Width;
    writer.Height = job.settings.Height;
    writer.SetPixelFormat(job.bits);
    writer.FrameTime = FrameTimeOf(FramesPerSecond(job.settings.FpsText));
    writer.SetQuality(job.quality);
    writer.SelectCompressor(job.codec);
    AviWriterSink sink(writer, job.settings.StretchImages);
    // The stretch setting goes both into the sink and, through job.settings, into WriteSlideShow.
    WriteSlideShow(list.slides(), job.settings, sink, progressOn(console));
    return 0;
}

int runAvi(const CommandLine& line, Console& console)
{
    return writeJob(parseJob(line), console);
}

} // namespace

// Registered by name; the option table and the run function here are what CommandLine and
// RunCliSubcommand use.
const CliSubcommand kAviCommand{
    "avi",
    "SLIDE... --out FILE.avi|.mp4|.mkv --size WxH [--fps TEXT] [--codec FOURCC] [--quality NAME]"
    " [--bits 1|4|8|24|32] [--effect K|random] [--duration S] [--transition S] [--background RRGGBB]"
    " [--no-stretch] [--overwrite]",
    "Writes a slide show of the pictures SLIDE..., in order, each entered by the\n"
    "same transition and shown for the same time, as the AVI Creator's \"Write AVI\" does.\n"
    "FILE.avi is an AVI file; FILE.mp4 and FILE.mkv get that container instead.",
    kOptions,
    "avi a.jpg b.jpg c.jpg --out show.avi --size 640x480 --fps 25 --codec MJPG --effect 1 --duration 4 "
    "--transition 1.5",
    runAvi};
