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

RangeRequest FrameRange(int64_t inFrame, int64_t outFrame, int64_t intervalFrames, int64_t duration,
                        uint32_t frameCount)
{
    RangeRequest request{FrameToMediaTime(inFrame, duration, frameCount),
                         FrameToMediaTime(outFrame, duration, frameCount),
                         FrameToMediaTime(intervalFrames, duration, frameCount), std::nullopt};
    if (frameCount > 0)
        request.frames = RangeRequest::Frames{inFrame, outFrame, intervalFrames, duration, frameCount};
    return request;
}

bool RangeIsValid(const RangeRequest& request, int64_t duration)
{
    // A step of 0 would sample the in point for ever.
    return request.in < request.out && request.out < duration && request.in < duration && request.step > 0;
}

int64_t RangeSampleCount(const RangeRequest& request)
{
    if (request.frames)
        return request.frames->step > 0 ? (request.frames->out - request.frames->in) / request.frames->step + 1 : 0;
    return request.step > 0 ? (request.out - request.in) / request.step + 1 : 0;
}

int64_t RangeSamplePosition(const RangeRequest& request, int64_t index)
{
    if (const auto& frames = request.frames)
        return FrameToMediaTime(frames->in + index * frames->step, frames->duration, frames->count);
    return request.in + index * request.step;
}

QString RangeProblem(const RangeRequest& request, PositionFormat format)
{
    const int64_t count = RangeSampleCount(request);
    if (count > kMaxRangeSamples)
        return QStringLiteral("the step gives %1 samples, more than %2: choose a longer step")
            .arg(count)
            .arg(kMaxRangeSamples);
    if (format == PositionFormat::Time && count > 1 && request.step < kMinTimeNameStep)
        return QStringLiteral("a step below 0.01 s gives several frames the same name: choose a step of at least 0.01 s");
    return {};
}

QString PositionText(PositionFormat format, int64_t position, int64_t duration, uint32_t frameCount,
                     int timeStampFormat)
{
    if (format == PositionFormat::Frame)
        return QString::number(MediaTimeToFrame(position, duration, frameCount));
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
    if (dot <= 0)
        return {folder, name, QString()};
    return {folder, name.left(dot), name.mid(dot)};
}

QString SavedFramePath(const SaveTarget& target, PositionFormat format, const QString& positionText)
{
    const QString separator = format == PositionFormat::Frame ? QStringLiteral("_") : QString();
    return target.folder + target.baseName + separator + positionText + target.extension;
}

bool EnoughFreeSpace(const QString& path)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= kMinimumFreeBytes;
}

RangeEnd RunRange(const RangeRequest& request, RangeSource& source, const RangeHooks& hooks)
{
    if (request.step <= 0)
        return RangeEnd::Failed;
    const int64_t total = RangeSampleCount(request);
    int64_t done = 0;
    bool goOn = ReportProgress(hooks.progress, done, total);
    for (int64_t index = 0; index < total; ++index) {
        const int64_t position = RangeSamplePosition(request, index);
        if (!goOn)
            return RangeEnd::Aborted;
        if (!source.seek(position))
            return RangeEnd::Failed;
        const QImage picture = source.picture();
        if (picture.isNull())
            return RangeEnd::Failed;
        const SampleResult result = hooks.takeSample(picture, source.position());
        if (result == SampleResult::Failed)
            return RangeEnd::Failed;
        goOn = ReportProgress(hooks.progress, ++done, total);
        if (result == SampleResult::LastSample)
            return RangeEnd::Stopped;
    }
    return RangeEnd::Completed;
}
