#include "platform/media/capture/live_capture.h"
#include "platform/media/ffmpeg_log.h"

#include "capture_probe.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

CaptureSource standIn(const QString& graph = QStringLiteral("testsrc2=size=320x240:rate=15,format=yuyv422"))
{
    return {QStringLiteral("Test source (lavfi)"),
            {QStringLiteral("lavfi"), graph},
            {QStringLiteral("lavfi"), QStringLiteral("sine=frequency=440:sample_rate=22050")},
            {}};
}

// Lets the feed run until `frames` more pictures have reached the window's thread.
bool receive(QSignalSpy& frames, int count)
{
    const qsizetype target = frames.size() + count;
    return test::waitUntil([&] { return frames.size() >= target; }, 10s);
}

TEST(LiveCapture, DeliversPicturesOfTheNegotiatedFormatInTimeOrder)
{
    LiveCapture capture;
    QSignalSpy frames(&capture, &LiveCapture::frameArrived);
    ASSERT_TRUE(capture.open(standIn())) << capture.errorText().toStdString();
    EXPECT_EQ(capture.formatText(), "320x240 YUY2");
    EXPECT_EQ(capture.frameSize(), QSize(320, 240));
    ASSERT_TRUE(receive(frames, 3));
    qint64 previous = -1;
    for (const QList<QVariant>& arrived : frames) {
        const QImage frame = arrived.at(0).value<QImage>();
        EXPECT_EQ(frame.format(), QImage::Format_RGB32);
        EXPECT_EQ(frame.size(), QSize(320, 240));
        EXPECT_GT(arrived.at(1).toLongLong(), previous);
        previous = arrived.at(1).toLongLong();
    }
}

// Cameras deliver widths that are not a multiple of 16 (424x240 is a common
// webcam mode); the converter's block writes must stay inside the picture.
TEST(LiveCapture, DeliversPicturesOfAnyWidth)
{
    for (const QString format : {QStringLiteral("yuyv422"), QStringLiteral("yuvj422p"), QStringLiteral("yuv420p")})
        for (const QSize size : {QSize(424, 240), QSize(360, 240), QSize(26, 18)}) {
            LiveCapture capture;
            QSignalSpy frames(&capture, &LiveCapture::frameArrived);
            const QString graph = QStringLiteral("color=c=gray:size=%1x%2:rate=15,format=%3")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(format);
            ASSERT_TRUE(capture.open(standIn(graph))) << capture.errorText().toStdString();
            ASSERT_TRUE(receive(frames, 2)) << graph.toStdString();
            const QImage frame = frames.last().at(0).value<QImage>();
            ASSERT_EQ(frame.size(), size) << graph.toStdString();
            const QRgb corner = frame.pixel(size.width() - 1, size.height() - 1);
            EXPECT_NEAR(qGreen(corner), 128, 4) << graph.toStdString();
        }
}

TEST(LiveCapture, FormatsAreShownByTheirCaptureNames)
{
    for (const auto& [code, shown] : {std::pair{"YUYV", "YUY2"}, {"MJPG", "MJPG"}, {"YU12", "I420"}, {"Z16", "Z16"}})
        EXPECT_EQ(CaptureFormatName(code), shown) << code;
}

TEST(LiveCapture, ReportsSourcesThatCannotBeOpened)
{
    LiveCapture capture;
    EXPECT_FALSE(capture.open(standIn(QStringLiteral("nosuchfilter=1"))));
    EXPECT_TRUE(capture.errorText().startsWith("Test source (lavfi): ")) << capture.errorText().toStdString();
    EXPECT_FALSE(capture.isOpen());

    CaptureSource missing = standIn();
    missing.video = {QStringLiteral("video4linux2"), QStringLiteral("/nonexistent/video9")};
    missing.devicePath = missing.video.url;
    EXPECT_FALSE(capture.open(missing));
    EXPECT_EQ(capture.errorText(), "/nonexistent/video9: No such file or directory");
}

// The file's rate is the one asked for, whatever the device's (15 fps here),
// and the sound is a stream of its own beside the pictures.
TEST(LiveCapture, RecordsAtTheChosenRateWithSound)
{
    test::ScratchDir dir;
    const QString path = dir.file("movie.avi");
    LiveCapture capture;
    QSignalSpy frames(&capture, &LiveCapture::frameArrived);
    ASSERT_TRUE(capture.open(standIn()));
    ASSERT_TRUE(capture.startRecording({path, 10, true, QStringLiteral("MJPG"), {}})) << capture.errorText().toStdString();
    EXPECT_TRUE(capture.isRecording());
    ASSERT_TRUE(receive(frames, 15));   // one second of the device's pictures
    ASSERT_TRUE(capture.stopRecording()) << capture.errorText().toStdString();
    EXPECT_FALSE(capture.isRecording());

    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].codec, "mjpeg");
    EXPECT_EQ(streams[0].frameRate, "10/1");
    EXPECT_GE(streams[0].frames, 9);
    EXPECT_EQ(capture.recordingCounts().written, streams[0].frames);
    EXPECT_GT(capture.recordingCounts().skipped, 0);   // 15 pictures a second into 10 frames
    EXPECT_EQ(streams[1].type, "audio");
    EXPECT_EQ(streams[1].codec, "pcm_s16le");
    EXPECT_TRUE(fixtures::decodesCleanly(path));
}

TEST(LiveCapture, UncompressedRecordingWithoutSoundHasOnlyPictures)
{
    test::ScratchDir dir;
    const QString path = dir.file("raw.avi");
    LiveCapture capture;
    QSignalSpy frames(&capture, &LiveCapture::frameArrived);
    ASSERT_TRUE(capture.open(standIn()));
    ASSERT_TRUE(capture.startRecording({path, 15, false, {}, {}}));
    ASSERT_TRUE(receive(frames, 5));
    ASSERT_TRUE(capture.stopRecording());
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec, "rawvideo");
    EXPECT_TRUE(fixtures::decodesCleanly(path));
}

TEST(LiveCapture, AFailedRecordingStartSaysWhy)
{
    test::ScratchDir dir;
    LiveCapture capture;
    ASSERT_TRUE(capture.open(standIn()));
    const QString path = dir.file("missing/movie.avi");
    EXPECT_FALSE(capture.startRecording({path, 15, false, {}, {}}));
    EXPECT_EQ(capture.errorText(), path + ": No such file or directory");
    EXPECT_FALSE(capture.isRecording());
}

// A device that stops mid-recording (here a stand-in that ends after one
// second) ends the feed with a message, and what was recorded plays.
TEST(LiveCapture, ADeviceThatGoesAwayLeavesAPlayableRecording)
{
    test::ScratchDir dir;
    const QString path = dir.file("cut.avi");
    LiveCapture capture;
    QSignalSpy failed(&capture, &LiveCapture::failed);
    ASSERT_TRUE(capture.open(standIn(QStringLiteral("testsrc2=size=320x240:rate=15:duration=1"))));
    ASSERT_TRUE(capture.startRecording({path, 15, true, QStringLiteral("MJPG"), {}}));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(0).toString(), "Test source (lavfi): the device stopped delivering pictures");
    EXPECT_FALSE(capture.isOpen());
    EXPECT_FALSE(capture.isRecording());
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_GE(streams[0].frames, 10);
    EXPECT_TRUE(fixtures::decodesCleanly(path));
}

// A 30 fps camera recorded at 10 fps: two pictures of three are left out and
// the file lasts as long as the pictures it was given (2 s of them here, from
// a stand-in that then ends). Which of the first pictures the recording
// catches depends on when it starts, so the expectation comes from the count
// of pictures the recorder took.
TEST(LiveCapture, AFasterCameraIsRecordedInRealTime)
{
    test::ScratchDir dir;
    const QString path = dir.file("paced.avi");
    LiveCapture capture;
    QSignalSpy failed(&capture, &LiveCapture::failed);
    ASSERT_TRUE(capture.open(standIn(QStringLiteral("testsrc2=size=320x240:rate=30:duration=2,format=yuyv422"))));
    ASSERT_TRUE(capture.startRecording({path, 10, false, QStringLiteral("MJPG"), {}}));
    ASSERT_TRUE(failed.wait(10000));

    const RecordingCounts counts = capture.recordingCounts();
    const int64_t pictures = counts.written - counts.repeated + counts.skipped;
    ASSERT_GE(pictures, 50) << "nearly all of the 60";
    EXPECT_EQ(counts.repeated, 0);
    // The last picture, (pictures - 1) / 30 s after the first, fills the slot nearest to its time.
    EXPECT_EQ(counts.written, ((pictures - 1) * 10 + 15) / 30 + 1);
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].frameRate, "10/1");
    EXPECT_EQ(streams[0].frames, counts.written);
    EXPECT_NEAR(streams[0].seconds, double(pictures) / 30, 0.15);
}

// The grey level of a recorded file's first picture, as the ffmpeg tool decodes it.
int firstRecordedGrey(const QString& path)
{
    const test::ToolResult result = test::runTool(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    return result.exitCode == 0 && !result.output.isEmpty() ? uchar(result.output.at(result.output.size() / 2)) : -1;
}

// Cameras that deliver JPEG pictures do so in the full-range "J" formats. A
// dark grey (level 16, black in the limited range) must stay 16 in the
// preview and in an MJPEG recording, and the scaler has nothing to warn about.
TEST(LiveCapture, FullRangePicturesKeepTheirLevelsInPreviewAndRecording)
{
    for (const char* format : {"yuvj420p", "yuvj422p"}) {
        SCOPED_TRACE(format);
        test::ScratchDir dir;
        const QString path = dir.file("grey.avi");
        const ffmpeg::LibraryLogRecorder log;
        LiveCapture capture;
        QSignalSpy frames(&capture, &LiveCapture::frameArrived);
        ASSERT_TRUE(capture.open(standIn(QStringLiteral("color=c=0x101010:size=64x48:rate=15,format=") + format)));
        ASSERT_TRUE(capture.startRecording({path, 15, false, QStringLiteral("MJPG"), {}}));
        ASSERT_TRUE(receive(frames, 3));
        ASSERT_TRUE(capture.stopRecording()) << capture.errorText().toStdString();
        capture.close();
        const QImage preview = frames.last().at(0).value<QImage>();
        EXPECT_NEAR(qRed(preview.pixel(32, 24)), 16, 1);
        EXPECT_NEAR(firstRecordedGrey(path), 16, 2);
        EXPECT_FALSE(log.text().contains("deprecated pixel format")) << log.text().toStdString();
    }
}

} // namespace
