// The camera recorder fed pictures at known times, without a device: the
// file keeps its declared rate and lasts as long as the pictures' times span,
// whatever pace the pictures came at. Read back with ffprobe.
#include "platform/media/capture/capture_recorder.h"

#include "capture_probe.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

constexpr int64_t kSecond = 10'000'000;
constexpr int64_t kMs = kSecond / 1000;

// A camera picture of 320 × 240 in the YUYV layout most webcams deliver.
ffmpeg::Frame cameraPicture()
{
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_YUYV422;
    frame->width = 320;
    frame->height = 240;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < frame->height; ++y)
        std::fill_n(frame->data[0] + y * frame->linesize[0], frame->width * 2, uint8_t(16 + y % 200));
    return frame;
}

// `count` times `num` / `den` of a second apart from `start`, as a decoder stamps them.
std::vector<int64_t> every(int count, int64_t num, int64_t den, int64_t start = 0)
{
    std::vector<int64_t> times;
    for (int64_t k = 0; k < count; ++k)
        times.push_back(start + (k * den * kSecond + num - 1) / num);
    return times;
}

std::vector<int64_t> joined(std::vector<int64_t> first, const std::vector<int64_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct PaceCase {
    const char* name;
    std::vector<int64_t> times;   // of the camera's pictures
    int frames;                   // in the 10 fps file
    RecordingCounts counts;
};

TEST(CaptureRecorder, KeepsTheDeclaredRateAndRealTimeWhateverTheCameraDelivers)
{
    const PaceCase cases[] = {
        // 90 pictures, the last at 2.967 s: slots 0 … 30.
        {"30 fps: two pictures of three left out", every(90, 30, 1), 31, {31, 0, 59}},
        // 30 pictures, the last at 3.867 s: slots 0 … 39.
        {"7.5 fps: every third picture twice", every(30, 15, 2), 40, {40, 10, 0}},
        {"the file's own rate with jitter: one for one", {0, 104 * kMs, 196 * kMs, 305 * kMs, 398 * kMs, 502 * kMs},
         6, {6, 0, 0}},
        // Pictures up to 0.9 s, then none until 3.0 s: the gap's 20 slots repeat the picture that ends it.
        {"a stalled camera", joined(every(10, 10, 1), every(10, 10, 1, 3 * kSecond)), 40, {40, 20, 0}},
        {"a first picture long after the feed opened", every(90, 30, 1, 75 * kSecond), 31, {31, 0, 59}},
    };
    const ffmpeg::Frame picture = cameraPicture();
    ASSERT_TRUE(picture);
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const QString path = dir.file("paced.avi");
        CaptureRecorder recorder;
        ASSERT_EQ(recorder.open({path, 10, false, {}, {}}, {320, 240}, std::nullopt), "");
        for (const int64_t time : c.times)
            ASSERT_EQ(recorder.addVideo(picture.get(), time), "");
        ASSERT_EQ(recorder.finish(), "");
        EXPECT_EQ(recorder.counts().written, c.counts.written);
        EXPECT_EQ(recorder.counts().repeated, c.counts.repeated);
        EXPECT_EQ(recorder.counts().skipped, c.counts.skipped);

        const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].frameRate, "10/1");
        EXPECT_EQ(streams[0].frames, c.frames);
        EXPECT_NEAR(streams[0].seconds, c.frames / 10.0, 1e-6);
        // As long as the pictures' times span, give or take the last frame's tenth of a second.
        EXPECT_NEAR(streams[0].seconds, double(c.times.back() - c.times.front()) / kSecond, 0.15);
    }
}

} // namespace
