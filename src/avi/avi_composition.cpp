/*
 * Writes the slide show frame by frame and provides the helpers for the "fps:" and "Quality:"
 * lists. WriteSlideShow first checks the target, parses F and checks the frame size. It then adds
 * up SlideFrameCount over all slides, so progress has a fixed total. Next it renders each slide,
 * together with its transition from the previous picture, through FrameEmitter into the sink.
 * WriteCleanUp lives for the whole write: any exit before finished() cancels the sink, and every
 * exit removes the temporary file and clears the status. SlideFrameCount must give exactly the
 * number of frames the loop emits for a slide.
 */
#include "avi/avi_composition.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"
#include "platform/image/image_ops.h"
#include "platform/numbers.h"
#include "platform/output_check.h"
#include "platform/temporary_files.h"
#include "transitions/transition_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <limits>

namespace {

// Upper bound checked by FramesPerSecond.
constexpr int32_t kMaxFramesPerSecond = 1000;

struct QualityEntry {
    const char* name;
    uint32_t quality;
};
// The list order here is the order of the "Quality:" list; each number is the quality handed to
// the writer.
constexpr QualityEntry kQualities[] = {
    {"Highest", 10000}, {"Very High", 9000}, {"High", 8000}, {"Medium", 6000}, {"Low", 4000}};

// A picture filled with the background colour.
QImage filled(int width, int height, QRgb background)
{
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    // Forces the alpha byte so the fill is opaque, whatever alpha the caller's colour has.
    picture.fill(background | 0xff000000u);
    return picture;
}

// Slide i's picture drawn at (0, 0) on the background, after resampling it to
// W × H when stretching (a larger picture is cut at the right and bottom).
QImage slidePicture(const Slide& slide, const AviCompositionSettings& settings, const SlidePictureLoader& load)
{
    QImage picture = load(slide.SlideFileName);
    // Resampled only when the size differs; an unstretched picture keeps its size, so it is cut at
    // W × H or leaves background showing.
    if (settings.StretchImages && picture.size() != QSize(settings.Width, settings.Height))
        picture = ImageOps::resample(picture, settings.Width, settings.Height, ImageOps::ResampleFilter::FastLinear);
    QImage frame = filled(settings.Width, settings.Height, settings.Background);
    QPainter painter(&frame);
    painter.drawImage(QPoint(0, 0), picture);
    return frame;
}

// Everything a failed or stopped write must undo, whatever the way out.
class WriteCleanUp {
public:
    // listed_ registers the temporary file from construction, before sink.begin creates it.
    WriteCleanUp(SlideShowSink& sink, QString tempFile, const QString& target, const AviCompositionReport& report)
        : sink_(sink), tempFile_(std::move(tempFile)), listed_(tempFile_, target, TemporaryKind::Scratch),
          report_(report)
    {
    }
    WriteCleanUp(const WriteCleanUp&) = delete;
    WriteCleanUp& operator=(const WriteCleanUp&) = delete;
    // Runs on every way out, whether a return or an exception: an unfinished sink is cancelled,
    // and the temporary file and the status text are cleared in every case.
    ~WriteCleanUp()
    {
        if (!finished_)
            sink_.cancel();
        QFile::remove(tempFile_);
        status(QString());
    }
    void finished() { finished_ = true; }
    void status(const QString& text) const
    {
        if (report_.status)
            report_.status(text);
    }

private:
    SlideShowSink& sink_;
    QString tempFile_;
    TemporaryFileEntry listed_;   // from before the sink makes the file until it is gone
    const AviCompositionReport& report_;
    bool finished_ = false;
};

// Hands frames to the sink and counts them against the total.
class FrameEmitter {
public:
    FrameEmitter(SlideShowSink& sink, const ProgressReport& progress, int64_t total)
        : sink_(sink), progress_(progress), total_(total) {}

    // A stop answer is only recorded: the remaining copies of this frame are still added, and the
    // write loop checks the flag before the next slide.
    void add(const QImage& frame, int64_t times = 1)
    {
        for (int64_t n = 0; n < times; ++n) {
            sink_.addFrame(frame);
            ++done_;
            if (!ReportProgress(progress_, done_, total_))
                stopRequested_ = true;
        }
    }
    int64_t done() const { return done_; }
    bool stopRequested() const { return stopRequested_; }

private:
    SlideShowSink& sink_;
    const ProgressReport& progress_;
    int64_t total_;
    int64_t done_ = 0;
    bool stopRequested_ = false;
};

} // namespace

QStringList AviFrameRateEntries()
{
    return {QStringLiteral("1"),  QStringLiteral("5"),  QStringLiteral("10"),     QStringLiteral("15"),
            QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),     QStringLiteral("22"),
            QStringLiteral("23.976"), QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("26"),
            QStringLiteral("28"), QStringLiteral("29.97"), QStringLiteral("30")};
}

int32_t FramesPerSecond(const QString& fpsText)
{
    // The whole part of the decimal text is its truncation: no float involved.
    static const QRegularExpression decimal(QStringLiteral("^\\s*(\\d+)(\\.\\d*)?\\s*$"));
    const QRegularExpressionMatch match = decimal.match(fpsText);
    bool ok = false;
    // "23.976" captures "23" and gives 23; text that does not match, or digits too long for
    // toLongLong, leaves ok false and throws.
    const qlonglong whole = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    if (!ok || whole < 1 || whole > kMaxFramesPerSecond)
        throw KelvaraError(QStringLiteral("'%1' is not a frame rate of 1 to %2 frames per second")
                               .arg(fpsText)
                               .arg(kMaxFramesPerSecond));
    return int32_t(whole);
}

// 30 fps gives Round(33.33…) = 33 ms.
int32_t FrameTimeOf(int32_t fps) { return int32_t(Round(1000.0 / fps)); }

int32_t FramesOf(int32_t fps, double seconds)
{
    // The result is capped at INT32_MAX, so the int32_t cast cannot overflow.
    return int32_t(TruncDecimalProduct(seconds, fps, std::numeric_limits<int32_t>::max()));
}

int64_t SlideFrameCount(const Slide& slide, int32_t fps)
{
    const int64_t t = FramesOf(fps, slide.SlideTransition);
    const int64_t d = FramesOf(fps, slide.SlideDuration);
    // A slide without an effect is just D copies of its picture.
    if (slide.SlideEffect == 0)
        return d;
    // The outgoing picture, steps 1 … T − 1, then the slide alone up to D + 1.
    return 1 + std::max<int64_t>(t - 1, 0) + (t < d ? d - t + 1 : 0);
}

QStringList AviQualityNames()
{
    QStringList names;
    for (const QualityEntry& entry : kQualities)
        names << QLatin1String(entry.name);
    return names;
}

// An unknown name gives nullopt; the callers fall back to 8000.
std::optional<uint32_t> AviQualityOf(const QString& name)
{
    for (const QualityEntry& entry : kQualities)
        if (name == QLatin1String(entry.name))
            return entry.quality;
    return std::nullopt;
}

namespace {

// The show must not replace one of its own pictures, nor anything but a file.
void requireOutputApart(const std::vector<Slide>& slides, const QString& target)
{
    QStringList pictures;
    for (const Slide& slide : slides)
        pictures << slide.SlideFileName;
    // The check covers every slide's picture file by name.
    OutputCheck(pictures).require(target);
}

} // namespace

QString AviTempFileName(const QString& target)
{
    // The target is resolved through any link first: "/v/show.avi" gives "/v/~AviTemp_show.avi".
    const QFileInfo info(OutputTarget(target));
    return info.absolutePath() + QStringLiteral("/~AviTemp_") + info.fileName();
}

AviCompositionResult WriteSlideShow(const std::vector<Slide>& slides, const AviCompositionSettings& settings,
                                    SlideShowSink& sink, const AviCompositionReport& report)
{
    // An empty name returns zero frames, not stopped, and touches no file.
    if (settings.FileName.isEmpty())
        return {};
    requireOutputApart(slides, settings.FileName);
    const int32_t fps = FramesPerSecond(settings.FpsText);
    const int width = settings.Width, height = settings.Height;
    // Size limits are checked before any file is created.
    ImageLimits::checkWork(width, height, settings.FileName);
    // A loader in the report replaces the default picture loader, which also receives the frame
    // size and the stretch flag.
    const SlidePictureLoader load = report.load ? report.load : [&settings](const QString& path) {
        return LoadSlidePictureForFrame(path, QSize(settings.Width, settings.Height), settings.StretchImages);
    };
    // The total that progress reports against; it matches the frames emitted when no stop
    // interrupts.
    int64_t total = 0;
    for (const Slide& slide : slides)
        total += SlideFrameCount(slide, fps);

    const QString tempFile = AviTempFileName(settings.FileName);
    // A temporary file left by an earlier run is removed before the sink creates its own.
    QFile::remove(tempFile);
    WriteCleanUp cleanUp(sink, tempFile, settings.FileName, report);

    TransitionEngine engine;
    engine.Resize(width, height);
    // The picture being left: the plain background before the first slide.
    QImage outgoing = filled(width, height, settings.Background);

    cleanUp.status(QStringLiteral("... Initializing"));
    sink.begin(settings.FileName, tempFile, width, height, FrameTimeOf(fps));
    cleanUp.status(QStringLiteral("... Adding Video Frames"));
    FrameEmitter frames(sink, report.progress, total);
    for (const Slide& slide : slides) {
        // Stops are honoured only between slides, so the current slide is always written whole.
        if (frames.stopRequested())
            break;
        const int32_t t = FramesOf(fps, slide.SlideTransition);
        const int32_t d = FramesOf(fps, slide.SlideDuration);
        QImage incoming = slidePicture(slide, settings, load);
        if (slide.SlideEffect == 0) {
            frames.add(incoming, d);
        } else {
            // The first frame of a transition slide is the outgoing picture alone.
            frames.add(outgoing);
            // A t of 0 or 1 gives no transition steps, only the outgoing frame.
            if (t > 1) {
                engine.BeginTransition(&outgoing, incoming, settings.Background);
                for (int32_t a = 1; a <= t - 1; ++a) {
                    // Steps run 1 … t − 1 out of t − 1, so the last step is the finished
                    // transition.
                    engine.RenderTransitionStep(a, t - 1, slide.SlideEffect);
                    frames.add(engine.TransitionImage);
                }
            }
            if (t < d)
                frames.add(incoming, d - t + 1);
        }
        // The slide becomes the next slide's outgoing picture, so only two slide pictures are held
        // at any time.
        outgoing = std::move(incoming);
    }

    cleanUp.status(QStringLiteral("... Writing Final File"));
    // A stopped write is still finished into a complete file.
    sink.finish(report.progress);
    // Marked only after finish returns; if finish throws, the clean-up cancels the sink.
    cleanUp.finished();
    return {frames.done(), frames.stopRequested()};
}
