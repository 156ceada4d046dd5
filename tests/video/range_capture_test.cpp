/*
 * Checks range capture. RunRange steps a RangeSource through a request's sample positions and
 * reports through RangeHooks; range validity and problem messages; the end-of-video message;
 * save-name building; and the RangePictureWriter that writes pictures away from the sampling loop.
 * FakeSource records every seek and fails at one chosen position, so tests compare the exact
 * positions the runner asked for. Requests come from TimeRange and FrameRange, whose last argument
 * is the frame count from the header.
 */
#include "video/range_capture.h"
#include "video/range_picture_writer.h"

#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>
#include <mutex>

namespace {

constexpr int64_t kSecond = kUnitsPerSecond;

// A source that records where it was sent and fails on request.
class FakeSource : public RangeSource {
public:
    // Only a seek to failAt fails; its default of -1 matches no position these tests request.
    bool seek(int64_t position) override
    {
        seeks.push_back(position);
        current = position;
        return position != failAt;
    }
    int64_t position() override { return current; }
    // Pixel content is left unset; nothing here looks at it.
    QImage picture() override { return QImage(4, 4, QImage::Format_RGB888); }

    std::vector<int64_t> seeks;
    int64_t current = 0;
    int64_t failAt = -1;
};

// takeSample always continues and no progress hook is set, so a Completed run's seek list is
// exactly the sample positions.
std::vector<int64_t> sampled(const RangeRequest& request, FakeSource& source)
{
    RangeHooks hooks;
    hooks.takeSample = [](const QImage&, int64_t) { return SampleResult::Continue; };
    EXPECT_EQ(RunRange(request, source, hooks).end, RangeEnd::Completed);
    return source.seeks;
}

TEST(RangeCapture, SamplesEveryStepUpToTheOutPoint)
{
    struct Case {
        RangeRequest request;
        std::vector<int64_t> positions;
    };
    // 10 s to 20 s every 2.5 s gives five samples. With an out point of 21 s and a 5 s step the
    // samples stop at 20 s, because 25 s is past the out point.
    const Case cases[] = {
        {TimeRange(0, 0, 10, 0, 0, 20, 2.5), {100'000'000, 125'000'000, 150'000'000, 175'000'000, 200'000'000}},
        {TimeRange(0, 0, 10, 0, 0, 21, 5), {10 * kSecond, 15 * kSecond, 20 * kSecond}},
        // Frames 1 to 10 every 3 frames of a 25 fps AVI: frames 1, 4, 7 and 10.
        {FrameRange(1, 10, 3, {25, 1}, 1000), {400'000, 1'600'000, 2'800'000, 4'000'000}},
    };
    for (const Case& c : cases) {
        FakeSource source;
        EXPECT_EQ(sampled(c.request, source), c.positions);
        // RangeSampleCount must agree with the positions the run actually visits.
        EXPECT_EQ(RangeSampleCount(c.request), int64_t(c.positions.size()));
    }
}

// Frame samples are frame starts, not sums of a rounded step: after 100,000
// frames of 30000/1001 video each sample still names its own frame.
TEST(RangeCapture, FrameSamplesStayOnTheFrameGrid)
{
    const FrameRate ntsc{30000, 1001};
    // Frames 0 to 100,000 at a step of 1 are 100,001 samples. Every 997th is checked, then the
    // last, each mapping back to its own frame number.
    const RangeRequest request = FrameRange(0, 100'000, 1, ntsc, 100'001);
    ASSERT_EQ(RangeSampleCount(request), 100'001);
    for (int64_t i = 0; i < RangeSampleCount(request); i += 997)
        ASSERT_EQ(MediaTimeToFrame(RangeSamplePosition(request, i), ntsc), i);
    EXPECT_EQ(MediaTimeToFrame(RangeSamplePosition(request, 100'000), ntsc), 100'000);
}

TEST(RangeCapture, RefusesStepsThatRepeatNamesOrTakeMoreThanAMillionSamples)
{
    struct Case { RangeRequest request; PositionFormat format; const char* problem; };
    // kSecond / 100 is 100,000 units, exactly one hundredth, so names stay apart; one unit less
    // collides. A 1-unit step over 1 s gives 10,000,001 samples. 10,000 s at 0.01 s and 100 s at
    // 0.0001 s each give 1,000,001. 1,000,000 frames is the most allowed. An empty problem string
    // means the request must be accepted.
    const Case cases[] = {
        {{0, kSecond, kSecond / 100, std::nullopt}, PositionFormat::Time, ""},  // hundredths stay distinct
        {{0, kSecond, kSecond / 100 - 1, std::nullopt}, PositionFormat::Time, "same name"},
        {{0, kSecond, 1, std::nullopt}, PositionFormat::Time, "more than 1000000"},
        {{0, 10'000 * kSecond, kSecond / 100, std::nullopt}, PositionFormat::Time, "more than 1000000"},
        {{0, 100 * kSecond, kSecond / 10'000, std::nullopt}, PositionFormat::Time, "more than 1000000"},
        {FrameRange(0, 999'999, 1, {25, 1}, 1'000'000), PositionFormat::Frame, ""},
        {FrameRange(0, 1'000'000, 1, {25, 1}, 1'000'001), PositionFormat::Frame, "more than 1000000"},
    };
    for (const Case& c : cases) {
        const QString problem = RangeProblem(c.request, c.format);
        // An empty expected text means no problem may be reported.
        if (*c.problem == 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
    }
}

TEST(RangeCapture, RefusesRangesThatAreNotInsideTheVideo)
{
    // The out point must lie strictly before the 30 s duration, the in point strictly before the
    // out point, and the step must be above zero.
    const int64_t duration = 30 * kSecond;
    struct Case { RangeRequest request; bool valid; };
    const Case cases[] = {
        {TimeRange(0, 0, 10, 0, 0, 30, 1), false}, // out equal to the duration
        {TimeRange(0, 0, 10, 0, 0, 29, 1), true},  // one second before the end
        {TimeRange(0, 0, 10, 0, 0, 10, 1), false}, // in equal to out
        {TimeRange(0, 0, 20, 0, 0, 10, 1), false},
        {TimeRange(0, 0, 31, 0, 0, 40, 1), false},
        {{10 * kSecond, 20 * kSecond, 0, std::nullopt}, false},   // a step that never moves
        // Frame ranges end where the header's count says, whatever the length
        // in time: a damaged file's stated length need not agree with it.
        {FrameRange(0, 9, 1, {25, 1}, 10), true},
        {FrameRange(0, 999, 1, {25, 1}, 1000), true},               // 39.96 s, past the 30 s
        {FrameRange(0, 10, 1, {25, 1}, 10), false},
        {FrameRange(5, 5, 1, {25, 1}, 10), false},
        {FrameRange(0, 9, 0, {25, 1}, 10), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeIsValid(c.request, duration), c.valid) << c.request.in << ".." << c.request.out;
}

TEST(RangeCapture, EndsOnAbortFailureOrALastSample)
{
    // 0 s to 10 s every 1 s is 11 samples.
    const RangeRequest request = TimeRange(0, 0, 0, 0, 0, 10, 1);
    {
        FakeSource source;
        std::vector<std::pair<int64_t, int64_t>> reports;
        RangeHooks hooks;
        hooks.progress = [&](int64_t done, int64_t total) {
            reports.emplace_back(done, total);
            // Progress is reported with done 0 before any sample; returning false at done 3 ends
            // the run after three seeks, as Aborted.
            return done < 3;
        };
        hooks.takeSample = [](const QImage&, int64_t) { return SampleResult::Continue; };
        EXPECT_EQ(RunRange(request, source, hooks).end, RangeEnd::Aborted);
        EXPECT_EQ(source.seeks.size(), 3u);
        EXPECT_EQ(reports, (std::vector<std::pair<int64_t, int64_t>>{{0, 11}, {1, 11}, {2, 11}, {3, 11}}))
            << "before the first sample and after each";
    }
    {
        FakeSource source;
        // The third seek (2 s) fails, so two samples were taken and the last progress report says
        // 2.
        source.failAt = 2 * kSecond;
        RangeHooks hooks;
        int64_t progress = 0;
        hooks.takeSample = [](const QImage&, int64_t) { return SampleResult::Continue; };
        hooks.progress = [&](int64_t done, int64_t) {
            progress = done;
            return true;
        };
        EXPECT_EQ(RunRange(request, source, hooks).end, RangeEnd::Failed);
        EXPECT_EQ(progress, 2);
    }
    {
        // A stop asked for after the last sample comes too late to matter.
        FakeSource source;
        RangeHooks hooks;
        hooks.takeSample = [](const QImage&, int64_t) { return SampleResult::Continue; };
        // The only false comes at done == total, after the eleventh sample, so the run still
        // counts as Completed.
        hooks.progress = [](int64_t done, int64_t total) { return done < total; };
        EXPECT_EQ(RunRange(request, source, hooks).end, RangeEnd::Completed);
        EXPECT_EQ(source.seeks.size(), 11u);
    }
    {
        FakeSource source;
        RangeHooks hooks;
        hooks.takeSample = [](const QImage&, int64_t position) {
            // LastSample at 4 s ends the run after the samples at 0–4 s, five seeks, as Stopped.
            return position == 4 * kSecond ? SampleResult::LastSample : SampleResult::Continue;
        };
        EXPECT_EQ(RunRange(request, source, hooks).end, RangeEnd::Stopped);
        EXPECT_EQ(source.seeks.size(), 5u);
    }
}

// A source whose video runs out stops short of later positions: the run ends
// there, says where the video ended, and takes no second copy of the last picture.
TEST(RangeCapture, AVideoThatEndsEarlyEndsTheRunAndSaysWhere)
{
    const FrameRate pal{25, 1};
    struct Case {
        RangeRequest request;
        PositionFormat format;
        int64_t lastFrameStart;   // where the source's last picture starts
        int64_t taken;
        const char* text;
    };
    const Case cases[] = {
        {FrameRange(0, 9, 1, pal, 10), PositionFormat::Frame, FrameToMediaTime(6, pal), 7,
         "the video ends at frame 6; frames 7–9 were not written"},
        {FrameRange(2, 9, 3, pal, 10), PositionFormat::Frame, FrameToMediaTime(6, pal), 2,
         "the video ends at frame 6; frame 8 was not written"},
        {TimeRange(0, 0, 0, 0, 0, 9, 2), PositionFormat::Time, 5 * kSecond + 1, 3,
         "the video ends at 5.00 s; the samples from 6.00 s to 8.00 s were not written"},
    };
    for (const Case& c : cases) {
        struct EndingSource : FakeSource {
            int64_t last = 0;
            // After a seek past the last picture the source still reports that picture's start.
            // The run treats that as the video's end and takes no sample there.
            int64_t position() override { return std::min(current, last); }
        } source;
        source.last = c.lastFrameStart;
        std::vector<int64_t> taken;
        RangeHooks hooks;
        hooks.takeSample = [&](const QImage&, int64_t position) {
            taken.push_back(position);
            return SampleResult::Continue;
        };
        const RangeRun run = RunRange(c.request, source, hooks);
        EXPECT_EQ(run.end, RangeEnd::VideoEnded) << c.text;
        EXPECT_EQ(run.samplesTaken, c.taken) << c.text;
        EXPECT_EQ(int64_t(taken.size()), c.taken) << c.text;
        // The verb passed in ("written") is placed into the message.
        EXPECT_EQ(VideoEndedText(c.request, run, c.format, pal, "written"), QString::fromUtf8(c.text));
    }
}

TEST(RangeCapture, SavedNamesFollowTheSourceAndTheChosenPath)
{
    // Only the last dot becomes an underscore, and the extension keeps its case.
    EXPECT_EQ(ProposedSaveName("/videos/movie.avi"), "movie_avi");
    EXPECT_EQ(ProposedSaveName("/videos/my.clip.MPG"), "my.clip_MPG");

    const SaveTarget target = SplitSavePath("/out/Clip.JPG");
    EXPECT_EQ(target.folder, "/out/");
    EXPECT_EQ(target.baseName, "Clip");
    EXPECT_EQ(target.extension, ".JPG");
    // In Time format the position text already begins with "_", while in Frame format the
    // underscore is added between base name and number.
    EXPECT_EQ(SavedFramePath(target, PositionFormat::Time, "_00-01-05-40"), "/out/Clip_00-01-05-40.JPG");
    EXPECT_EQ(SavedFramePath(target, PositionFormat::Frame, "308"), "/out/Clip_308.JPG");
    EXPECT_EQ(SplitSavePath("/out/noext").extension, "");

    // 654,000,000 units is 65.40 s, giving 00-01-05-40; 12.34 s at 25 fps is frame 308.
    EXPECT_EQ(PositionText(PositionFormat::Time, 654'000'000, FrameRate{}, 0), "_00-01-05-40");
    EXPECT_EQ(PositionText(PositionFormat::Frame, 123'400'000, {25, 1}, 0), "308");
}

TEST(RangeCapture, FreeSpaceIsKnownForAnExistingFolder)
{
    test::ScratchDir dir;
    // Only an existing folder is checked, not how much room counts as enough.
    EXPECT_TRUE(EnoughFreeSpace(dir.file("frame.bmp")));
}

// Pictures are written in the order they were sampled while sampling goes
// on; a failed write names its file, and nothing sampled after it reaches
// the disk, though it may have been queued already.
TEST(RangeCapture, PicturesAreWrittenInOrderAndAFailureStopsTheRest)
{
    test::ScratchDir dir;
    std::mutex mutex;
    QStringList written;
    // The mutex guards the list in case the writer calls back from a thread other than the test's.
    RangePictureWriter writer(96, {}, [&](const QString& path) {
        const std::lock_guard lock(mutex);
        written << QFileInfo(path).fileName();
    });
    const auto picture = [](int shade) {
        QImage image(8, 6, QImage::Format_RGB888);
        image.fill(QColor(shade, shade, shade));
        return image;
    };
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(writer.write(picture(i * 40), dir.file(QStringLiteral("f%1.bmp").arg(i))));
    // finish returns only the overall outcome; the callback list then shows the files came out in
    // the order they were queued.
    EXPECT_EQ(writer.finish(), RangePictureWriter::Outcome::Written);
    EXPECT_EQ(written, (QStringList{"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp", "f5.bmp"}));
    // f5 was filled with shade 5 × 40 = 200.
    EXPECT_EQ(QImage(dir.file("f5.bmp")).pixelColor(0, 0), QColor(200, 200, 200));

    RangePictureWriter failing(96, {});
    failing.write(picture(1), dir.file("g0.bmp"));
    // This path's folder does not exist, so this write fails.
    failing.write(picture(2), dir.file("missing/g1.bmp"));
    for (int i = 2; i < 6; ++i)
        failing.write(picture(3), dir.file(QStringLiteral("g%1.bmp").arg(i)));
    // A write can be accepted before the earlier failure is known, so false is only asserted for
    // the last one.
    EXPECT_FALSE(failing.write(picture(4), dir.file("g6.bmp")));
    EXPECT_EQ(failing.finish(), RangePictureWriter::Outcome::Failed);
    // The failure message starts with the failing path and ": ".
    EXPECT_TRUE(failing.failure().startsWith(dir.file("missing/g1.bmp") + QStringLiteral(": ")))
        << failing.failure().toStdString();
    // Nothing queued after the failed g1 reaches the disk, so only g0.bmp remains.
    EXPECT_EQ(QDir(dir.path()).entryList({"g*"}, QDir::Files), QStringList{"g0.bmp"});
}

} // namespace
