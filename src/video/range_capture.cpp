/*
 * Turns the typed in point, out point and interval into a RangeRequest, checks it, and runs the
 * sampling loop over a RangeSource. RunRange hands each picture to the caller's takeSample hook
 * and reports progress between samples. A frame range keeps its frame numbers beside the media
 * times, and RangeSampleCount and RangeSamplePosition use them when they are there, so both agree
 * on which samples exist. The other functions build the position suffixes, save names and
 * end-of-run reports the window shows or writes.
 */
#include "video/range_capture.h"

#include "platform/settings/time_stamp.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

RangeRequest TimeRange(int64_t inH, int64_t inM, int64_t inS, int64_t outH, int64_t outM, int64_t outS,
                       double intervalSeconds)
{
    return {HmsToMediaTime(inH, inM, inS), HmsToMediaTime(outH, outM, outS), SecondsToMediaTime(intervalSeconds), std::nullopt};
}

RangeRequest FrameRange(int64_t inFrame, int64_t outFrame, int64_t intervalFrames, FrameRate rate,
                        uint32_t frameCount)
{
    RangeRequest request{FrameToMediaTime(inFrame, rate), FrameToMediaTime(outFrame, rate),
                         FrameToMediaTime(intervalFrames, rate), std::nullopt};
    // Without a header frame count or a valid rate, the frame numbers are dropped and the range is
    // sampled by plain media times.
    if (frameCount > 0 && rate.valid())
        request.frames = RangeRequest::Frames{inFrame, outFrame, intervalFrames, rate, frameCount};
    return request;
}

bool RangeIsValid(const RangeRequest& request, int64_t duration)
{
    // A step of 0 would sample the in point for ever.
    if (const auto& frames = request.frames)
        return frames->in < frames->out && frames->out < int64_t(frames->count) && frames->step > 0;
    return request.in < request.out && request.out < duration && request.in < duration && request.step > 0;
}

int64_t RangeSampleCount(const RangeRequest& request)
{
    // The division truncates. In 0, out 10 s, step 3 s gives 10/3 = 3, plus 1, so 4 samples at 0,
    // 3, 6 and 9 s; the out point is sampled only when the step divides the span.
    if (request.frames)
        return request.frames->step > 0 ? (request.frames->out - request.frames->in) / request.frames->step + 1 : 0;
    return request.step > 0 ? (request.out - request.in) / request.step + 1 : 0;
}

int64_t RangeSamplePosition(const RangeRequest& request, int64_t index)
{
    if (const auto& frames = request.frames)
        return FrameToMediaTime(frames->in + index * frames->step, frames->rate);
    return request.in + index * request.step;
}

QString RangeProblem(const RangeRequest& request, PositionFormat format)
{
    const int64_t count = RangeSampleCount(request);
    if (count > kMaxRangeSamples)
        return QStringLiteral("the step gives %1 samples, more than %2: choose a longer step")
            .arg(count)
            .arg(kMaxRangeSamples);
    // Names carry hundredths, so two samples less than 100,000 units apart could share one; a
    // single sample cannot clash, hence count > 1.
    if (format == PositionFormat::Time && count > 1 && request.step < kMinTimeNameStep)
        return QStringLiteral("a step below 0.01 s gives several frames the same name: choose a step of at least 0.01 s");
    return {};
}

QString PositionText(PositionFormat format, int64_t position, FrameRate rate, int timeStampFormat)
{
    if (format == PositionFormat::Frame)
        return QString::number(MediaTimeToFrame(position, rate));
    return TimeStampText(position, timeStampFormat);
}

QString ProposedSaveName(const QString& sourcePath)
{
    const QFileInfo info(sourcePath);
    return info.completeBaseName() + QLatin1Char('_') + info.suffix();
}

SaveTarget SplitSavePath(const QString& chosenPath)
{
    const int slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = chosenPath.left(slash + 1);
    const QString name = chosenPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at 0 (".png") or no dot leaves the name whole with no extension; "/a/out.PNG" splits
    // into "/a/", "out" and ".PNG".
    if (dot <= 0)
        return {folder, name, QString()};
    return {folder, name.left(dot), name.mid(dot)};
}

QString SavedFramePath(const SaveTarget& target, PositionFormat format, const QString& positionText)
{
    // In Frame format "/a/" + "out" + "_" + "42" + ".png" gives "/a/out_42.png"; Time puts the
    // stamp text straight after the base name.
    const QString separator = format == PositionFormat::Frame ? QStringLiteral("_") : QString();
    return target.folder + target.baseName + separator + positionText + target.extension;
}

bool EnoughFreeSpace(const QString& path)
{
    // The file's folder is queried, not the file itself; an invalid or unready volume counts as
    // having no room.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= kMinimumFreeBytes;
}

namespace {

// Seconds to the hundredth, cut rather than rounded, as the names show them.
QString secondsText(int64_t position)
{
    // A hundredth is 100,000 units: 12,345,678 units gives 123 hundredths, shown as "1.23 s".
    const int64_t hundredths = position / (kUnitsPerSecond / 100);
    return QStringLiteral("%1.%2 s").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString VideoEndedText(const RangeRequest& request, const RangeRun& run, PositionFormat format, FrameRate rate,
                       const QString& verb)
{
    const int64_t last = RangeSampleCount(request) - 1;
    if (format == PositionFormat::Frame && request.frames) {
        const auto& frames = *request.frames;
        // Frame numbers come from the request, not back from media times. In 1, step 1, 9 samples
        // and 6 taken give first 7 and end 9, so the text reads "frames 7–9 were".
        const int64_t first = frames.in + run.samplesTaken * frames.step;
        const int64_t end = frames.in + last * frames.step;
        const QString missed = first == end ? QStringLiteral("frame %1 was").arg(first)
                                            : QStringLiteral("frames %1–%2 were").arg(first).arg(end);
        return QStringLiteral("the video ends at frame %1; %2 not %3")
            .arg(MediaTimeToFrame(run.lastPosition, rate))
            .arg(missed, verb);
    }
    const int64_t first = RangeSamplePosition(request, run.samplesTaken);
    const int64_t end = RangeSamplePosition(request, last);
    const QString missed = first == end
        ? QStringLiteral("the sample at %1 was").arg(secondsText(first))
        : QStringLiteral("the samples from %1 to %2 were").arg(secondsText(first), secondsText(end));
    return QStringLiteral("the video ends at %1; %2 not %3").arg(secondsText(run.lastPosition), missed, verb);
}

QString StoppedRangeText(const QString& sourceName, int64_t taken, int64_t total, bool saveMode)
{
    const QString kept = saveMode ? QStringLiteral("the files written are kept")
                                  : QStringLiteral("the frames captured are kept");
    return QStringLiteral("%1: stopped after %2 of %3 frames; %4").arg(sourceName).arg(taken).arg(total).arg(kept);
}

RangeRun RunRange(const RangeRequest& request, RangeSource& source, const RangeHooks& hooks)
{
    RangeRun run;
    // Every exit goes through `ended`, which stores the end reason and returns the run with the
    // samples counted so far.
    const auto ended = [&run](RangeEnd end) {
        run.end = end;
        return run;
    };
    // The media-time step is used for both kinds of range, so a frame range whose rate gave a step
    // of 0 ends as Failed here.
    if (request.step <= 0)
        return ended(RangeEnd::Failed);
    const int64_t total = RangeSampleCount(request);
    // The answer to this first report is checked at the top of the loop, so a stop asked for
    // before any sample takes nothing.
    bool goOn = ReportProgress(hooks.progress, 0, total);
    for (int64_t index = 0; index < total; ++index) {
        const int64_t position = RangeSamplePosition(request, index);
        if (!goOn)
            return ended(RangeEnd::Aborted);
        if (!source.seek(position))
            return ended(RangeEnd::Failed);
        // A source that stops short of the position has run out of video:
        // its last picture was sampled already or lies before this sample.
        if (const int64_t reached = source.position(); reached < position) {
            run.lastPosition = reached;
            return ended(RangeEnd::VideoEnded);
        }
        const QImage picture = source.picture();
        if (picture.isNull())
            return ended(RangeEnd::Failed);
        // The hook gets the position the source reports after the seek, which may differ from the
        // one requested.
        const SampleResult result = hooks.takeSample(picture, source.position());
        if (result == SampleResult::Failed)
            return ended(RangeEnd::Failed);
        // The count goes up before the report, so the report after sample k says k. The answer
        // after the last sample is never read, because the loop ends; a LastSample result still
        // counts as taken.
        goOn = ReportProgress(hooks.progress, ++run.samplesTaken, total);
        if (result == SampleResult::LastSample)
            return ended(RangeEnd::Stopped);
    }
    return ended(RangeEnd::Completed);
}
