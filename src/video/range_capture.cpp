#include "video/range_capture.h"

#include "platform/settings/time_stamp.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

RangeRequest TimeRange(int64_t inH, int64_t inM, int64_t inS, int64_t outH, int64_t outM, int64_t outS,
                       double intervalSeconds)
{
    return {HmsToMediaTime(inH, inM, inS), HmsToMediaTime(outH, outM, outS), SecondsToMediaTime(intervalSeconds)};
}

RangeRequest FrameRange(int64_t inFrame, int64_t outFrame, double intervalFrames, int64_t duration,
                        uint32_t frameCount)
{
    const int64_t step
        = frameCount == 0 ? 0 : int64_t(std::trunc(intervalFrames * double(duration) / double(frameCount)));
    return {FrameToMediaTime(inFrame, duration, frameCount), FrameToMediaTime(outFrame, duration, frameCount), step};
}

bool RangeIsValid(const RangeRequest& request, int64_t duration)
{
    // A step of 0 would sample the in point for ever.
    return request.in < request.out && request.out < duration && request.in < duration && request.step > 0;
}

int64_t RangeSampleCount(const RangeRequest& request)
{
    return request.step > 0 ? (request.out - request.in) / request.step + 1 : 0;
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
    for (int64_t position = request.in; position <= request.out; position += request.step) {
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
        if (position > request.out - request.step)
            break; // the next step would pass out (or overflow)
    }
    return RangeEnd::Completed;
}
