// "Write AVI": frame counts from the frame rate and the slides' times, the
// pictures each frame shows, Stop, and what a failed write leaves behind.
// Files are read back with ffprobe and ffmpeg, frames compared on an
// uncompressed stream.
#include "avi/avi_composition.h"
#include "avi/avi_writer.h"
#include "avi/slide_show_sinks.h"
#include "avi_writer_probe.h"
#include "file_system_faults.h"
#include "platform/error.h"
#include "test_support.h"
#include "transitions/transition_engine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using avitest::decodeFrames;
using avitest::probeStream;

// The small frame size keeps the uncompressed streams and the frame-by-frame decoding in these
// tests cheap.
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr QRgb kBackground = 0xff204060;

// ASSERT here only returns from this helper, so a failed open records a failure but the calling
// test keeps running.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Hidden and system entries are listed too, so a leftover temporary file fails the checks even
// when its name starts with a dot.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Produces a solid picture for comparing frames that should show only the background.
QImage plain(QRgb colour)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Three different pattern pictures are kept in RGB32, the same format as the decoded frames, so
// imageDifference compares like with like; the output goes to its own subfolder so that filesIn
// sees only what the writer left there.
class AviComposition : public ::testing::Test {
protected:
    AviComposition()
    {
        for (int i = 0; i < 3; ++i) {
            pictures.push_back(test::patternImage(kWidth, kHeight, quint32(i + 1)).convertToFormat(QImage::Format_RGB32));
            paths << dir.file(QStringLiteral("slide%1.png").arg(i));
            EXPECT_TRUE(pictures.back().save(paths.back()));
        }
        QDir().mkpath(outDir());
        settings.Width = kWidth;
        settings.Height = kHeight;
        settings.Background = kBackground;
        settings.FpsText = "10";
        settings.FileName = outDir() + "/show.avi";
    }

    QString outDir() const { return dir.file("out"); }

    // Builds a slide from one of the fixture's pictures at full frame size, with its effect number
    // and its duration and transition in seconds.
    Slide slide(int picture, uint32_t effect, double duration, double transition) const
    {
        return Slide{paths.at(picture), kWidth, kHeight, effect, duration, transition};
    }

    // A fresh sink is made on each call so that it picks up the current StretchImages, while
    // `writer` is shared and reused by successive writes.
    AviCompositionResult write(const std::vector<Slide>& slides, const AviCompositionReport& report = {})
    {
        AviWriterSink sink(writer, settings.StretchImages);
        return WriteSlideShow(slides, settings, sink, report);
    }

    // ffprobe gives the packet count as a string; on an uncompressed stream each packet is one
    // frame.
    int framesIn(const QString& path) const
    {
        return probeStream(path).value("nb_read_packets").toString().toInt();
    }

    test::ScratchDir dir;
    std::vector<QImage> pictures;
    QStringList paths;
    AviCompositionSettings settings;
    AviWriter writer;
};

} // namespace

// Frame counts are truncated, not rounded: 5 × 0.1 = 0.5 gives 0 and 29 × 1.1 = 31.9 gives 31,
// while zero or negative times give no frames.
TEST(AviFrameCounts, CountsComeFromTheDecimalDigits)
{
    const struct {
        int32_t fps;
        double seconds;
        int32_t frames;
    } cases[] = {
        {10, 2.3, 23},   // 10 × 2.3 is 22.999… in binary floating point
        {100, 0.29, 29}, // 28.999…
        {10, 1.5, 15},  {10, 2, 20}, {5, 0.1, 0},  {23, 0.1, 2}, {29, 1.1, 31},
        {30, 50, 1500}, {16, 0, 0},  {16, -1, 0},  {1000, 3600, 3600000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramesOf(c.fps, c.seconds), c.frames) << c.fps << " × " << c.seconds;
}

// Frame times are whole milliseconds, 1000 / fps to the nearest: 1000/15 = 66.7 gives 67, 1000/18
// = 55.6 gives 56, and 1000/16 = 62.5 comes out as 62.
TEST(AviFrameCounts, FrameRateEntriesAndTheirFrameTimes)
{
    const int expected[][2] = {{1, 1000}, {5, 200},  {10, 100}, {15, 67}, {16, 62}, {18, 56}, {20, 50}, {22, 45},
                               {23, 43},  {24, 42},  {25, 40},  {26, 38}, {28, 36}, {29, 34}, {30, 33}};
    const QStringList entries = AviFrameRateEntries();
    ASSERT_EQ(entries.size(), 15);
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(FramesPerSecond(entries[i]), expected[i][0]) << entries[i].toStdString();
        EXPECT_EQ(FrameTimeOf(FramesPerSecond(entries[i])), expected[i][1]) << entries[i].toStdString();
    }
    // Empty text, fractions, comma decimals, negatives, exponents and rates above 1000 all raise
    // an error rather than returning a rate.
    for (const char* bad : {"", "abc", "0.5", "23,976", "-5", "1001", "1e3"})
        EXPECT_NE(test::errorOf([&] { FramesPerSecond(bad); }), "") << bad;
}

// Times are first converted to frames at 10 fps, so D = 2 s is 20 frames and T = 0.05 s is 0
// frames, which is why that row falls under T = 0.
TEST(AviFrameCounts, PerSlideCountsFollowTheTransitionRules)
{
    const struct {
        uint32_t effect;
        double duration;
        double transition;
        int64_t frames;
    } cases[] = {
        {0, 2, 1, 20},     // no transition: exactly D
        {1, 2, 1, 21},     // 1 ≤ T < D: D + 1
        {1, 2, 3, 30},     // T ≥ D: T, never shown alone
        {1, 2, 0.05, 22},  // T = 0 < D: D + 2
        {1, 0.05, 0.05, 1},// T = 0 = D: the outgoing picture only
        {0, 0.05, 1, 0},   // D = 0 without a transition: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlideFrameCount(Slide{"x", 1, 1, c.effect, c.duration, c.transition}, 10), c.frames)
            << c.effect << " " << c.duration << " " << c.transition;
}

// Slide 0 has no effect and gives D = 20 frames; slide 1 has effect 1 with T = 10 < D = 20, so it
// gives D + 1 = 21, for 41 in all.
TEST_F(AviComposition, TwoSlidesWithACrossFade)
{
    QStringList statuses;
    AviCompositionReport report;
    report.status = [&](const QString& text) { statuses << text; };
    const AviCompositionResult result = write({slide(0, 0, 2, 1), slide(1, 1, 2, 1)}, report);
    EXPECT_EQ(result.frames, 41);
    EXPECT_FALSE(result.stopped);
    // The empty status at the end clears the status text once the file is finished.
    EXPECT_EQ(statuses, (QStringList{"... Initializing", "... Adding Video Frames", "... Writing Final File", ""}));

    const QJsonObject stream = probeStream(settings.FileName);
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "41");
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "10/1");
    EXPECT_EQ(stream.value("width").toInt(), kWidth);
    EXPECT_EQ(stream.value("height").toInt(), kHeight);

    const std::vector<QImage> frames = decodeFrames(settings.FileName, kWidth, kHeight);
    ASSERT_EQ(frames.size(), 41u);
    for (int i = 0; i <= 20; ++i)   // slide 0, then once more as the outgoing picture
        EXPECT_EQ(test::imageDifference(pictures[0], frames[size_t(i)]), "") << "frame " << i;
    // A separate engine renders the same nine steps from slide 0 to slide 1 over the background,
    // giving the images that frames 21 to 29 must match.
    TransitionEngine engine;
    engine.Resize(kWidth, kHeight);
    engine.BeginTransition(&pictures[0], pictures[1], kBackground);
    for (int a = 1; a <= 9; ++a) {
        engine.RenderTransitionStep(a, 9, 1);
        EXPECT_EQ(test::imageDifference(engine.TransitionImage, frames[size_t(20 + a)]), "") << "step " << a;
    }
    for (int i = 29; i < 41; ++i)   // the last step is slide 1 itself
        EXPECT_EQ(test::imageDifference(pictures[1], frames[size_t(i)]), "") << "frame " << i;
    // After a successful write the temporary file has been renamed or removed, leaving only the
    // target.
    EXPECT_EQ(filesIn(outDir()), QStringList{"show.avi"}) << "the temporary file is gone";
}

TEST_F(AviComposition, ATransitionLongerThanTheDurationFillsTheSlide)
{
    // T = 30 frames ≥ D = 20, so the slide lasts T frames, and its transition comes out of the
    // background because no slide precedes it.
    EXPECT_EQ(write({slide(0, 1, 2, 3)}).frames, 30);
    const std::vector<QImage> frames = decodeFrames(settings.FileName, kWidth, kHeight);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(test::imageDifference(plain(kBackground), frames.front()), "") << "the first slide comes out of the background";
    EXPECT_EQ(test::imageDifference(pictures[0], frames.back()), "");
    EXPECT_NE(test::imageDifference(pictures[0], frames[28]), "") << "never shown alone before the end";
}

TEST_F(AviComposition, RatesAndEmptySlides)
{
    // At 5 fps the slides give 10 + 0 + 5 frames, since 5 × 0.1 s truncates to 0, and without
    // effects no frame is added for a transition.
    settings.FpsText = "5";
    EXPECT_EQ(write({slide(0, 0, 2, 1), slide(1, 0, 0.1, 1), slide(2, 0, 1, 1)}).frames, 15)
        << "a duration of 0.1 s at 5 fps adds no frame";
    EXPECT_EQ(framesIn(settings.FileName), 15);

    // The text "23.976" counts as 23 fps: 23 × 2 s = 46 frames, and its 43 ms frame time makes the
    // stored rate 1000/43.
    settings.FpsText = "23.976";
    EXPECT_EQ(write({slide(0, 0, 2, 1)}).frames, 46);
    const QJsonObject stream = probeStream(settings.FileName);
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "46");
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "1000/43");

    settings.FpsText = "10";
    // 10 × 2.3 must give 23 frames even though the binary product is just below 23.
    EXPECT_EQ(write({slide(0, 0, 2.3, 1)}).frames, 23);
    EXPECT_EQ(framesIn(settings.FileName), 23);
}

TEST_F(AviComposition, StopEndsBeforeTheNextSlideAndTheNextWriteIsWhole)
{
    // The slides give 20, 21 and 21 frames, 62 in all, because effects 1 and 2 each add a frame
    // when T < D.
    const std::vector<Slide> slides{slide(0, 0, 2, 1), slide(1, 1, 2, 1), slide(2, 2, 2, 1)};
    bool stop = false;
    int64_t firstTotal = 0;
    AviCompositionReport report;
    // Returning false asks the composition to stop; the total passed in is the whole list's count
    // from the first call onwards.
    report.progress = [&](int64_t done, int64_t total) {
        if (firstTotal == 0)
            firstTotal = total;   // all frames of the list, stop or not
        if (done == 5)
            stop = true;   // the user presses Stop during slide 0
        return !stop;
    };
    AviCompositionResult result = write(slides, report);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(firstTotal, 62);
    EXPECT_EQ(result.frames, 20) << "slide 0 is finished, slide 1 never starts";
    EXPECT_EQ(framesIn(settings.FileName), 20) << "the frames so far make the file";

    // The second write overwrites the shortened file from the stopped run and must contain all 62
    // frames.
    stop = false;
    report.progress = [](int64_t, int64_t) { return true; };
    result = write(slides, report);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(framesIn(settings.FileName), 62);
    EXPECT_EQ(filesIn(outDir()), QStringList{"show.avi"});
}

TEST_F(AviComposition, SmallerPicturesSitTopLeftOnTheBackground)
{
    const QImage small = test::patternImage(10, 8, 9).convertToFormat(QImage::Format_RGB32);
    const QString path = dir.file("small.png");
    ASSERT_TRUE(small.save(path));
    // Without stretching, a 10×8 picture is drawn unscaled at the top-left and the rest of the
    // frame stays background; 0.1 s at 10 fps is exactly one frame.
    settings.StretchImages = false;
    write({Slide{path, 10, 8, 0, 0.1, 0}});
    const std::vector<QImage> frames = decodeFrames(settings.FileName, kWidth, kHeight);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(test::imageDifference(small, frames[0].copy(0, 0, 10, 8)), "");
    EXPECT_EQ(frames[0].pixel(10, 0), kBackground);
    EXPECT_EQ(frames[0].pixel(kWidth - 1, kHeight - 1), kBackground);

    // With stretching, the picture is scaled to fill the frame, so even the bottom-right pixel is
    // no longer background.
    settings.StretchImages = true;
    write({Slide{path, 10, 8, 0, 0.1, 0}});
    EXPECT_NE(decodeFrames(settings.FileName, kWidth, kHeight).at(0).pixel(kWidth - 1, kHeight - 1), kBackground);
}

// Each failure: one message naming the file and the cause, no temporary or
// partial file, and the file that was to be replaced untouched.
TEST_F(AviComposition, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    // A path that is never created and a file whose bytes are not an image give two failures that
    // occur while reading slides.
    const QString missing = dir.file("missing.png");
    const QString corrupt = dir.file("corrupt.png");
    writeFile(corrupt, "not a picture at all");
    const std::vector<Slide> good{slide(0, 0, 2, 1), slide(1, 1, 2, 1)};

    struct Case {
        const char* name;
        std::function<QString()> write;   // the error
        QString expected;                 // the message starts with this
    };
    // The returned closure holds its own copy of the slides, so the list outlives this call;
    // errorOf turns the thrown error into its message text.
    const auto plainWrite = [this](const std::vector<Slide>& slides) {
        return [this, slides] { return test::errorOf([&] { write(slides); }); };
    };
    const Case cases[] = {
        {"missing slide", plainWrite({slide(0, 0, 2, 1), Slide{missing, 1, 1, 1, 2, 1}}), missing + ": "},
        {"corrupt slide", plainWrite({slide(0, 1, 2, 1), Slide{corrupt, 1, 1, 0, 2, 1}}), corrupt + ": "},
        {"full disk", [&] {
             // The size limit is scoped to this lambda, so only this write runs against it.
             avitest::FileSizeLimit limit(20 * 1024);
             return test::errorOf([&] { write(good); });
         }, settings.FileName + ": File too large (Failed to add Frame. Err: FFFFFFE5)"},
        {"read-only folder", [&] {
             // The folder is made read-only and is set back to 0755 before returning, so the cases
             // that follow, and the final write, can create files there again.
             chmod(QFile::encodeName(outDir()).constData(), 0555);
             avitest::UnprivilegedFileAccess unprivileged;
             const QString error = test::errorOf([&] { write(good); });
             chmod(QFile::encodeName(outDir()).constData(), 0755);
             return error;
         }, settings.FileName + ": Permission denied (Failed to create AVI video file. Err: $FFFFFFF3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is rewritten before every case, so each case checks on its own that a failed
        // write leaves the file it was to replace untouched.
        writeFile(settings.FileName, "old content");
        const QString error = c.write();
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
        // Each failure must be a single line naming the file and the cause.
        EXPECT_FALSE(error.contains('\n'));
        EXPECT_EQ(test::fileContent(settings.FileName), "old content");
        EXPECT_EQ(filesIn(outDir()), QStringList{"show.avi"}) << "no temporary or partial file";
        // A failed write must leave the shared writer with no frames, which the final write below
        // depends on.
        EXPECT_EQ(writer.FrameCount(), 0) << "the writer is idle again";
    }
    // And the writer still works afterwards.
    EXPECT_EQ(write(good).frames, 41);
    EXPECT_EQ(framesIn(settings.FileName), 41);
}

TEST_F(AviComposition, ContainersHoldH264)
{
    for (const char* name : {"show.mp4", "show.mkv"}) {
        SCOPED_TRACE(name);
        settings.FileName = outDir() + "/" + name;
        writeFile(settings.FileName, "old content");
        // The same two slides as the AVI tests, 41 frames, go into an MP4 and an MKV file, each
        // replacing an existing file.
        ContainerSink sink("H264", 8000);
        EXPECT_EQ(WriteSlideShow({slide(0, 0, 2, 1), slide(1, 1, 2, 1)}, settings, sink).frames, 41);
        const QJsonObject stream = probeStream(settings.FileName);
        EXPECT_EQ(stream.value("codec_name").toString(), "h264");
        EXPECT_EQ(stream.value("pix_fmt").toString(), "yuv420p");
        EXPECT_EQ(stream.value("nb_read_packets").toString(), "41");
        EXPECT_EQ(stream.value("width").toInt(), kWidth);
        // Filtering by the target's name ignores the other container's file that is left in the
        // folder from the previous pass.
        EXPECT_EQ(filesIn(outDir()).filter(name), QStringList{name}) << "no temporary file";
    }

    settings.FileName = outDir() + "/refused.mp4";
    // HFYU is refused for an .mp4 target before anything is created: neither the file nor its
    // temporary name exists afterwards.
    ContainerSink huffyuv("HFYU", 8000);
    const QString refusal = test::errorOf([&] { WriteSlideShow({slide(0, 0, 2, 1)}, settings, huffyuv); });
    EXPECT_TRUE(refusal.startsWith(settings.FileName + ": HFYU cannot write ")) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(" into mp4: mp4 files cannot hold huffyuv video")) << refusal.toStdString();
    EXPECT_FALSE(QFile::exists(settings.FileName));
    EXPECT_FALSE(QFile::exists(AviTempFileName(settings.FileName)));
}
