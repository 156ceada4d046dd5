/*
 * Lists the capture sources to offer. When the test video variable is set, it yields a single
 * source built from the environment; otherwise it yields one entry per V4L2 device, paired with
 * PulseAudio's default sound input.
 */
#include "platform/devices/v4l2_device.h"
#include "platform/media/capture/live_capture.h"

namespace {

// "format:url" as the test variables write an input.
CaptureInput parseInput(const QString& text)
{
    // The text is split at the first colon, so "lavfi:testsrc2=size=320x240:rate=15" gives format
    // lavfi and the rest as the url. No colon, or one at the start, gives an empty input.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    return {text.left(colon), text.mid(colon + 1)};
}

} // namespace

std::vector<CaptureSource> AvailableCaptureSources()
{
    const QString standIn = qEnvironmentVariable(kTestCaptureVariable);
    if (!standIn.isEmpty()) {
        const CaptureInput video = parseInput(standIn);
        if (video.isEmpty())
            return {};
        CaptureInput audio = parseInput(qEnvironmentVariable(kTestCaptureAudioVariable));
        if (audio.isEmpty())
            audio = {QStringLiteral("lavfi"), QStringLiteral("sine=frequency=440:sample_rate=44100")};
        return {{QStringLiteral("Test source (%1)").arg(video.format), video, audio, {}}};
    }
    std::vector<CaptureSource> sources;
    for (const V4l2DeviceInfo& device : ListV4l2Devices())
        sources.push_back({device.name, {QStringLiteral("video4linux2"), device.path},
                           {QStringLiteral("pulse"), QStringLiteral("default")}, device.path});
    return sources;
}
