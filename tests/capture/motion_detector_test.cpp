// The motion detector without its window: the similarity measure, the
// learning / watching / recording states on an injected clock, the activity
// graph, and the AVI that bursts are written to (read back with ffprobe).
#include "../avi/avi_writer_probe.h"
#include "capture/capture_rules.h"
#include "capture/motion_activity_graph.h"
#include "capture/motion_detector.h"
#include "capture/motion_recorder.h"
#include "capture/motion_similarity.h"
#include "test_support.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

QImage filled(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// --- Similarity ---

struct SimilarityCase {
    const char* name;
    QImage a, b;
    double expected;
};

QImage withPixel(QImage image, int x, int y, QColor color)
{
    image.setPixelColor(x, y, color);
    return image;
}

TEST(Similarity, LuminanceStepsOverTheCommonArea)
{
    const QImage pattern = test::patternImage(64, 48, 7).convertToFormat(QImage::Format_RGB888);
    // 320 × 200 in common; the taller frame's extra rows are white and must not count.
    QImage tall = filled(320, 240, Qt::black);
    for (int y = 200; y < 240; ++y)
        std::fill_n(tall.scanLine(y), 320 * 3, uchar(255));
    const QImage shortWithOneGreyPixel = withPixel(filled(320, 200, Qt::black), 5, 5, QColor(100, 100, 100));

    const std::vector<SimilarityCase> cases = {
        {"identical frames", pattern, pattern.copy(), 1.0},
        // 21 × 255 div 100 = 53 luminance steps.
        {"red against black", filled(1, 1, QColor(255, 0, 0)), filled(1, 1, Qt::black), 1.0 - 53.0 / 255.0},
        {"green against black", filled(1, 1, QColor(0, 255, 0)), filled(1, 1, Qt::black), 1.0 - 181.0 / 255.0},
        // The byte order of each format is respected: blue is 8 × 255 div 100 = 20 steps.
        {"blue in BGR order", filled(1, 1, QColor(0, 0, 255), QImage::Format_BGR888), filled(1, 1, Qt::black),
         1.0 - 20.0 / 255.0},
        {"same colour in both byte orders", filled(2, 2, QColor(10, 200, 30), QImage::Format_BGR888),
         filled(2, 2, QColor(10, 200, 30)), 1.0},
        {"black against white", filled(4, 4, Qt::black), filled(4, 4, Qt::white), 0.0},
        {"320x240 against 320x200", tall, shortWithOneGreyPixel, 1.0 - 100.0 / (255.0 * 320 * 200)},
        {"a frame that is not 24-bit", filled(4, 4, Qt::black, QImage::Format_RGB32), filled(4, 4, Qt::black), 0.0},
        {"an empty frame", QImage(), filled(4, 4, Qt::black), 0.0},
    };
    for (const SimilarityCase& c : cases) {
        EXPECT_DOUBLE_EQ(Similarity(c.a, c.b), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(Similarity(c.b, c.a), c.expected) << c.name << " (swapped)";
    }
    EXPECT_EQ(Similarity(pattern, pattern.copy()), 1.0) << "identical frames give exactly 1";
}

// --- States on an injected clock ---

// A clock whose time moves only when the test says so, and the phase timer
// on it: advancing past the deadline fires the timer.
class SteppedClock : public PhaseTimer {
public:
    std::function<void()> onExpiry;

    void start(milliseconds duration) override
    {
        if (!deadline_)
            deadline_ = now_ + duration;
    }
    void stop() override { deadline_.reset(); }
    bool isActive() const override { return deadline_.has_value(); }

    milliseconds now() const { return now_; }
    QDateTime dateTime() const { return QDateTime(QDate(2007, 5, 24), QTime(14, 3, 59)).addMSecs(now_.count()); }

    void advance(milliseconds step)
    {
        now_ += step;
        if (deadline_ && *deadline_ <= now_) {
            deadline_.reset();
            if (onExpiry)
                onExpiry();
        }
    }

private:
    milliseconds now_{0};
    std::optional<milliseconds> deadline_;
};

class MotionDetectorTest : public ::testing::Test {
protected:
    MotionDetectorTest()
    {
        clock.onExpiry = [this] { detector.phaseTimerExpired(); };
        detector.onModeChanged = [this](MotionMode mode) { modes.push_back(mode); };
        detector.start();
    }

    // The similarities of the frames of a learning phase, one a second; then
    // the phase ends.
    void learn(const std::vector<double>& similarities)
    {
        for (double similarity : similarities) {
            detector.judge(similarity);
            clock.advance(1000ms);
        }
        clock.advance(MotionDetector::kPhase);
        ASSERT_FALSE(detector.learning());
    }

    SteppedClock clock;
    MotionDetector detector{clock};
    std::vector<MotionMode> modes;
    int64_t cameraNum = 10;
    int64_t cameraDen = 1;
    int64_t pictures = 0;
};

TEST_F(MotionDetectorTest, ThresholdIsTheMeanOfTheLearningPhaseAndOnlyLowerSimilaritiesRecord)
{
    learn({1.0, 0.99, 0.99, 0.99});
    EXPECT_DOUBLE_EQ(detector.learnSum(), 0.9925);
    EXPECT_EQ(modes, (std::vector{MotionMode::Learning, MotionMode::Pause}));

    const struct {
        double similarity;
        bool records;
    } cases[] = {{0.993, false}, {0.9925, false}, {1.0, false}, {0.992, true}, {0.0, true}};
    for (const auto& c : cases) {
        detector.judge(c.similarity);
        EXPECT_EQ(detector.recording(), c.records) << c.similarity;
        clock.advance(MotionDetector::kPhase);
    }
}

TEST_F(MotionDetectorTest, FirstFrameIsStillAndTheSecondOpensTheLearningPhase)
{
    const QImage frame = filled(8, 8, Qt::gray);
    EXPECT_EQ(detector.addFrame(frame), 1.0);
    EXPECT_TRUE(modes.empty());
    EXPECT_FALSE(clock.isActive());
    EXPECT_EQ(detector.addFrame(frame), 1.0);
    EXPECT_EQ(modes, std::vector{MotionMode::Learning});
    EXPECT_TRUE(clock.isActive());
    EXPECT_FALSE(detector.recording()) << "learning frames are not recorded";
}

TEST_F(MotionDetectorTest, AStartDuringABurstEndsItAndLearnsAFullPhase)
{
    learn({1.0, 1.0});
    detector.judge(0.5);
    ASSERT_TRUE(detector.recording());
    clock.advance(4000ms);

    detector.start();
    EXPECT_FALSE(clock.isActive());
    EXPECT_EQ(modes.back(), MotionMode::Pause);
    detector.judge(1.0);
    detector.judge(0.98);   // opens the new phase now, not at the old burst's end
    clock.advance(4999ms);
    EXPECT_TRUE(detector.learning());
    clock.advance(1ms);
    EXPECT_FALSE(detector.learning());
    EXPECT_DOUBLE_EQ(detector.learnSum(), 0.99);
}

// --- Recording ---

// A motion recorder fed by a camera on a stepped clock: `num` / `den`
// pictures a second (10 unless set), stamped from 0 on; the phase timer's
// clock follows the pictures.
struct CameraRig {
    CameraRig(int64_t num = 10, int64_t den = 1) : cameraNum(num), cameraDen(den)
    {
        clock.onExpiry = [this] { recorder.detector().phaseTimerExpired(); };
        recorder.detector().onModeChanged = [this](MotionMode mode) { modes.push_back(mode); };
    }
    CameraRig(const CameraRig&) = delete;
    CameraRig& operator=(const CameraRig&) = delete;

    // The media time of the camera's next picture.
    int64_t nextTime() const { return pictures * 10'000'000 * cameraDen / cameraNum; }
    milliseconds nextMilliseconds() const { return milliseconds(nextTime() / 10'000); }

    // The camera's next picture.
    MotionRecorder::Result shoot(const QImage& picture)
    {
        const int64_t time = nextTime();
        clock.advance(nextMilliseconds() - clock.now());
        ++pictures;
        return recorder.addFrame(picture, time);
    }

    // Pictures for `duration`; `scene` gives the picture at a time.
    void play(milliseconds duration, const std::function<QImage(milliseconds)>& scene)
    {
        for (const milliseconds end = nextMilliseconds() + duration; nextMilliseconds() < end;)
            shoot(scene(nextMilliseconds()));
    }

    static QImage still(milliseconds) { return filled(64, 48, QColor(40, 90, 160)); }

    SteppedClock clock;
    MotionRecorder recorder{clock, [this] { return clock.dateTime(); }};
    std::vector<MotionMode> modes;
    int64_t cameraNum;
    int64_t cameraDen;
    int64_t pictures = 0;
};

class MotionRecorderTest : public ::testing::Test, public CameraRig {
protected:
    test::ScratchDir dir;
    QString file = dir.file("motion.avi");
};

TEST_F(MotionRecorderTest, AStillSceneNeverRecords)
{
    recorder.start(file, 10, {64, 48});
    play(20000ms, still);
    EXPECT_EQ(recorder.detector().learnSum(), 1.0);
    EXPECT_EQ(recorder.framesWritten(), 0);
    recorder.stop();
    EXPECT_EQ(avitest::probeStream(file).value("codec_name").toString(), "msvideo1") << "a valid, empty AVI";
    EXPECT_EQ(avitest::keyFrameFlags(file), "");
}

TEST_F(MotionRecorderTest, ABurstRecordsFiveSecondsEvenWhenTheSceneIsQuietAgain)
{
    recorder.start(file, 10, {64, 48});
    play(6000ms, still);   // learning from the second frame (0.1 s) to 5.1 s, then watching
    ASSERT_FALSE(recorder.detector().learning());
    shoot(filled(64, 48, Qt::white));   // one frame of motion at 6.0 s
    play(10000ms, still);
    EXPECT_EQ(recorder.framesWritten(), 50) << "6.0 s up to the burst's end at 11.0 s";
    EXPECT_EQ(modes, (std::vector{MotionMode::Learning, MotionMode::Pause, MotionMode::Recording, MotionMode::Pause}));
    recorder.stop();

    const QJsonObject stream = avitest::probeStream(file);
    EXPECT_EQ(stream.value("codec_name").toString(), "msvideo1");
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "10/1");
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "50");
}

// The file keeps its declared rate whatever the camera's, and a burst lasts
// as long in the file as it did in front of the camera: 5 s of pictures (the
// first at 6.0 s, the last before the timer ends at 11.0 s) become the 10 fps
// file's slots up to the one nearest the last picture's time.
TEST_F(MotionRecorderTest, ABurstPlaysInRealTimeWhateverTheCameraRate)
{
    const struct {
        int64_t num, den;
        int frames;   // last picture's time after the first × 10, rounded, + 1
    } cameras[] = {
        {30, 1, 51},   // pictures up to 4.967 s: two of three left out
        {10, 1, 50},   // up to 4.9 s: one for one
        {15, 2, 50},   // 7.5 fps, up to 4.933 s: every third repeated
    };
    for (const auto& camera : cameras) {
        SCOPED_TRACE(QStringLiteral("%1/%2 fps").arg(camera.num).arg(camera.den).toStdString());
        const QString path = dir.file(QStringLiteral("motion%1.avi").arg(camera.num));
        CameraRig rig(camera.num, camera.den);
        rig.recorder.start(path, 10, {64, 48});
        rig.play(6000ms, still);
        rig.shoot(filled(64, 48, Qt::white));
        rig.play(10000ms, still);
        EXPECT_EQ(rig.recorder.framesWritten(), camera.frames);
        rig.recorder.stop();

        const QJsonObject stream = avitest::probeStream(path);
        EXPECT_EQ(stream.value("r_frame_rate").toString(), "10/1");
        EXPECT_EQ(stream.value("nb_read_packets").toString().toInt(), camera.frames);
        EXPECT_NEAR(stream.value("duration").toString().toDouble(), 5.0, 0.15) << "as long as the burst";
    }
}

// The file holds only the moments with motion: the quiet time between two
// bursts is neither recorded nor filled with repeated frames.
TEST_F(MotionRecorderTest, TheQuietTimeBetweenBurstsIsLeftOut)
{
    cameraNum = 30;
    recorder.start(file, 10, {64, 48});
    play(6000ms, still);
    shoot(filled(64, 48, Qt::white));   // a burst from 6.0 s to 11.0 s
    play(14000ms, still);               // quiet again from 11.0 s to 20.0 s
    shoot(filled(64, 48, Qt::white));   // the next burst from 20.03 s to 25.03 s
    play(6000ms, still);
    EXPECT_EQ(modes, (std::vector{MotionMode::Learning, MotionMode::Pause, MotionMode::Recording, MotionMode::Pause,
                                  MotionMode::Recording, MotionMode::Pause}));
    EXPECT_EQ(recorder.framesWritten(), 2 * 51);
    recorder.stop();
    EXPECT_EQ(avitest::probeStream(file).value("nb_read_packets").toString().toInt(), 2 * 51);
}

TEST_F(MotionRecorderTest, RecordedFramesCarryTheStamp)
{
    QLocale::setDefault(QLocale::c());   // day, month, year
    recorder.start(file, 10, {64, 48});
    const MotionRecorder::Result result = shoot(filled(160, 40, Qt::black));
    EXPECT_EQ(result.similarity, 1.0);
    QImage expected = filled(160, 40, Qt::black);
    DrawStamp(expected, QStringLiteral("24.05.2007 14.03.59"));
    EXPECT_EQ(test::imageDifference(expected, result.picture), "");
    EXPECT_NE(test::imageDifference(filled(160, 40, Qt::black), result.picture), "") << "the stamp shows";
}

TEST_F(MotionRecorderTest, StoppingDuringABurstClosesAPlayableFileAtOnce)
{
    recorder.start(file, 15, {64, 48});
    play(6000ms, still);
    play(1000ms, [](milliseconds t) { return filled(64, 48, QColor(0, int(t.count() / 4 % 256), 0)); });
    ASSERT_TRUE(recorder.detector().recording());
    recorder.stop();
    EXPECT_FALSE(recorder.started());

    const avitest::RawHeader header = avitest::readRawHeader(file);
    EXPECT_EQ(header.handler, "msvc");
    EXPECT_EQ(header.scale, 1u);
    EXPECT_EQ(header.rate, 15u);
    // One second of the burst: 10 pictures, the last 0.9 s after the first,
    // fill the 15 fps file's slots 0 … 14 (13.5 rounds up).
    EXPECT_EQ(avitest::decodeFrames(file, 64, 48).size(), 15u) << "every frame of the burst so far decodes";

    // The burst's timer still ends with "Pause"; nothing more is written.
    play(5000ms, still);
    EXPECT_EQ(modes.back(), MotionMode::Pause);
    EXPECT_EQ(avitest::decodeFrames(file, 64, 48).size(), 15u);
}

TEST_F(MotionRecorderTest, AFrameSizeOutsideTheCodecsBlocksIsCutToThem)
{
    recorder.start(file, 10, {66, 50});
    play(6000ms, [](milliseconds t) { return filled(66, 50, t < 5500ms ? Qt::black : Qt::white); });
    recorder.stop();
    const QJsonObject stream = avitest::probeStream(file);
    EXPECT_EQ(stream.value("width").toInt(), 64);
    EXPECT_EQ(stream.value("height").toInt(), 48);
    EXPECT_EQ(avitest::keyFrameFlags(file).size(), 5) << "the burst from 5.5 s";
}

TEST_F(MotionRecorderTest, AFileThatCannotBeMadeIsNamedWithTheCause)
{
    const QString unreachable = dir.file("missing/motion.avi");
    const QString message = test::errorOf([&] { recorder.start(unreachable, 10, {64, 48}); });
    EXPECT_TRUE(message.startsWith(unreachable + ": ")) << message.toStdString();
    EXPECT_FALSE(recorder.started());
    EXPECT_FALSE(QFile::exists(unreachable));
}

// --- Activity graph ---

TEST(ActivityGraph, BarsGrowAsTheSimilarityFallsAndScrollLeft)
{
    const struct {
        double similarity;
        int top;   // of 11 rows; 10 draws nothing
    } bars[] = {{1.0, 10}, {0.99, 10}, {0.97, 5}, {0.95, 0}, {0.5, 0}, {0.0, 0}};
    for (const auto& bar : bars)
        EXPECT_EQ(ActivityGraph::barTop(bar.similarity, 11), bar.top) << bar.similarity;

    ActivityGraph graph;
    graph.fitTo({4, 11});
    graph.add(0.95);
    graph.add(0.97);
    const QImage& picture = graph.picture();
    for (int y = 0; y < 11; ++y) {
        EXPECT_EQ(picture.pixelColor(2, y), QColor(y < 10 ? Qt::white : Qt::black)) << "row " << y;
        EXPECT_EQ(picture.pixelColor(3, y), QColor(y >= 5 && y < 10 ? Qt::white : Qt::black)) << "row " << y;
        EXPECT_EQ(picture.pixelColor(1, y), QColor(Qt::black));
    }
    graph.fitTo({6, 11});
    EXPECT_EQ(graph.picture().size(), QSize(6, 11));
    EXPECT_EQ(test::imageDifference(filled(6, 11, Qt::black), graph.picture()), "") << "re-made black";
}

} // namespace
