#include "media_fixtures.h"
#include "platform/media/avi_header.h"
#include "platform/media/media_decoder.h"
#include "platform/media/media_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <map>
#include <optional>
#include <gtest/gtest.h>

namespace {

using fixtures::kFrameTime;

// One clip per container, made once for the whole program.
class ClipStore {
public:
    static QString path(const fixtures::ClipKind& kind)
    {
        static test::ScratchDir dir;
        const QString path = dir.file(QString::fromLatin1(kind.fileName));
        if (!QFile::exists(path))
            fixtures::makeIndexedClip(path, kind);
        return path;
    }
};

class EveryContainer : public ::testing::TestWithParam<fixtures::ClipKind> {};

std::string kindName(const ::testing::TestParamInfo<fixtures::ClipKind>& info)
{
    return QString::fromLatin1(info.param.fileName).replace('.', '_').toStdString();
}

TEST_P(EveryContainer, SeekShowsTheFrameWhoseIntervalHoldsTheTarget)
{
    MediaEngine engine;
    engine.connectFile(ClipStore::path(GetParam()));
    ASSERT_TRUE(engine.hasVideo()) << engine.errorText().toStdString();
    // Containers that do not state the video length report the longest stream.
    EXPECT_NEAR(double(engine.duration()), double(fixtures::kClipFrames * kFrameTime), 0.1e7);

    // Forward within a group of pictures, across a key frame, far back and far ahead.
    struct Target { double frame; const char* why; };
    const Target targets[] = {
        {0, "first frame"},        {37, "inside the first GOP"},   {37.5, "between two frames"},
        {38, "next frame"},        {99, "just before a key frame"}, {100, "the key frame"},
        {150.3, "mid second GOP"}, {199, "last frame"},           {12, "back to the first GOP"},
        {13.9, "forward by one"},  {180, "far ahead"},             {60, "back again"},
    };
    for (const Target& target : targets) {
        const int64_t position = int64_t(target.frame * kFrameTime);
        ASSERT_TRUE(engine.setPosition(position)) << target.why;
        EXPECT_EQ(engine.currentPosition(), position) << target.why;
        const QImage picture = engine.grab();
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
        EXPECT_EQ(picture.size(), QSize(96, 64));
        EXPECT_EQ(fixtures::frameIndexOf(picture), int(target.frame)) << target.why;
    }
}

TEST_P(EveryContainer, SeekAtOrBeyondTheEndShowsTheLastFrame)
{
    MediaEngine engine;
    engine.connectFile(ClipStore::path(GetParam()));
    ASSERT_TRUE(engine.setPosition(engine.duration()));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), fixtures::kClipFrames - 1);
}

// At 30000/1001 frames start between 100 ns units, and the container's clock
// starts at 0.54 s: a target a unit short of a frame (what a truncated
// conversion gives) shows that frame, and the position reported is one that
// names the frame shown, never the one before.
TEST_P(EveryContainer, PositionReportedNamesThePictureShown)
{
    static test::ScratchDir dir;
    const QString path = fixtures::makeIndexedClipAt(dir.file(QString::fromLatin1(GetParam().fileName)), GetParam(),
                                                     60, QStringLiteral("30000/1001"), QStringLiteral("0.54"));
    MediaEngine engine(nullptr, MediaEngine::Sound::Mute);
    engine.connectFile(path);
    ASSERT_TRUE(engine.hasVideo()) << engine.errorText().toStdString();
    const auto startOf = [](int64_t frame) { return (frame * 10'010'000'000 + 29'999) / 30'000; }; // rounded up
    // Only AVI frames carry numbers; other containers keep coarser clocks (WMV: 1 ms).
    const bool exactGrid = QString::fromLatin1(GetParam().fileName).endsWith(".avi");
    for (const int frame : {0, 1, 3, 10, 29, 30, 31, 45, 59}) {
        struct Target { int64_t position; int64_t reported; const char* why; };
        const Target targets[] = {
            {startOf(frame) + 100'000, startOf(frame) + 100'000, "inside"},
            {startOf(frame) + 250'000, startOf(frame) + 250'000, "late inside"},
            {startOf(frame) - 1, exactGrid ? startOf(frame) : -1, "a unit short"},
            {startOf(frame), exactGrid ? startOf(frame) : -1, "the start"},
        };
        for (const Target& target : targets) {
            if (target.position < 0 || target.reported < 0)
                continue;
            ASSERT_TRUE(engine.setPosition(target.position)) << frame << " " << target.why;
            EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), frame) << frame << " " << target.why;
            EXPECT_EQ(engine.currentPosition(), target.reported) << frame << " " << target.why;
        }
    }
    // Past the last frame: the last frame, at a position that shows it again.
    ASSERT_TRUE(engine.setPosition(engine.duration() + 5'000'000));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 59);
    const int64_t last = engine.currentPosition();
    EXPECT_LT(last, engine.duration());
    ASSERT_TRUE(engine.setPosition(0));
    ASSERT_TRUE(engine.setPosition(last));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 59);
    EXPECT_EQ(engine.currentPosition(), last);
}

INSTANTIATE_TEST_SUITE_P(Containers, EveryContainer, ::testing::ValuesIn(fixtures::clipKinds()), kindName);

// Program streams stamp only some pictures, and the ones between take the
// last stamp plus whole frame times: the same picture at the same position
// whether the decoder seeked there or decoded on from before.
TEST(MediaDecoder, SeekingAndDecodingOnGiveTheSamePicture)
{
    const QStringList mpeg2{"-c:v", "mpeg2video", "-sc_threshold", "1000000000", "-q:v", "3", "-g", "50", "-bf", "2"};
    const fixtures::ClipKind kinds[]{
        {"vob.vob", QStringList(mpeg2) << "-f" << "vob"},
        {"ts.ts", QStringList(mpeg2) << "-f" << "mpegts"},
        {"h264.mp4", {"-c:v", "libx264", "-g", "50", "-bf", "3", "-pix_fmt", "yuv420p", "-crf", "16"}},
    };
    test::ScratchDir dir;
    for (const fixtures::ClipKind& kind : kinds) {
        const QString path = fixtures::makeIndexedClipAt(dir.file(QString::fromLatin1(kind.fileName)), kind, 150,
                                                         QStringLiteral("25"), QStringLiteral("0.54"));
        ASSERT_FALSE(path.isEmpty());
        std::vector<int64_t> targets;
        for (int64_t target = 0; target < 150 * kFrameTime; target += 400'000) // every 0.04 s
            targets.push_back(target);
        MediaDecoder onwards(path);
        std::map<int64_t, std::pair<int, int64_t>> shown;
        for (int64_t target : targets) {
            ASSERT_TRUE(onwards.seek(target)) << kind.fileName << " " << target;
            shown[target] = {fixtures::frameIndexOf(onwards.picture()), onwards.framePosition()};
        }
        // Backwards, so that every target needs a seek to a key frame first.
        MediaDecoder seeking(path);
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            ASSERT_TRUE(seeking.seek(*it)) << kind.fileName << " " << *it;
            EXPECT_EQ(fixtures::frameIndexOf(seeking.picture()), shown[*it].first) << kind.fileName << " " << *it;
            EXPECT_EQ(seeking.framePosition(), shown[*it].second) << kind.fileName << " " << *it;
        }
        EXPECT_EQ(shown[targets[55]].first, 55) << kind.fileName;
    }
}

TEST(MediaDecoder, SequentialSamplesDecodeForward)
{
    // Every 7th frame, as a range run asks for them, comes out right.
    MediaDecoder decoder(ClipStore::path(fixtures::clipKinds().front()));
    for (int frame = 3; frame < fixtures::kClipFrames; frame += 7) {
        ASSERT_TRUE(decoder.seek(frame * kFrameTime));
        EXPECT_EQ(fixtures::frameIndexOf(decoder.picture()), frame);
        EXPECT_EQ(decoder.framePosition(), frame * kFrameTime);
    }
}

// A relative name that looks like one of libavformat's protocols is still
// the file of that name.
TEST(MediaDecoder, NamesThatLookLikeProtocolsAreFiles)
{
    test::ScratchDir dir;
    const QString clip = ClipStore::path(fixtures::clipKinds().front());
    const QString name = QStringLiteral("concat:%1|%1").arg(QFileInfo(clip).fileName());
    ASSERT_TRUE(QFile::copy(clip, dir.file(name)));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    std::optional<MediaDecoder> decoder;
    EXPECT_NO_THROW(decoder.emplace(name));
    QDir::setCurrent(before);
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->seek(10 * kFrameTime));
    EXPECT_EQ(fixtures::frameIndexOf(decoder->picture()), 10);
}

TEST(MediaEngine, PlaysToTheEndAndReportsEndOfMedia)
{
    MediaEngine engine;
    QSignalSpy frames(&engine, &MediaEngine::newFrame);
    QSignalSpy events(&engine, &MediaEngine::eventNotify);
    engine.connectFile(ClipStore::path(fixtures::clipKinds().front()));
    EXPECT_EQ(engine.state(), MediaEngine::Stopped);
    ASSERT_TRUE(engine.setPosition(190 * kFrameTime));
    engine.run();
    EXPECT_EQ(engine.state(), MediaEngine::Running);
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_GT(engine.currentPosition(), 190 * kFrameTime);
    ASSERT_TRUE(events.wait(5000));
    EXPECT_EQ(engine.nextEvent(), MediaEngine::kEndOfMedia);
    EXPECT_EQ(engine.nextEvent(), std::nullopt);
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), fixtures::kClipFrames - 1);

    engine.stop();
    ASSERT_TRUE(engine.setPosition(0));
    EXPECT_EQ(engine.state(), MediaEngine::Stopped);
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 0);
}

TEST(MediaEngine, PauseHoldsThePictureAndPositionSeeksWhileRunning)
{
    MediaEngine engine;
    QSignalSpy frames(&engine, &MediaEngine::newFrame);
    engine.connectFile(ClipStore::path(fixtures::clipKinds().back()));
    engine.run();
    ASSERT_TRUE(frames.wait(5000));
    ASSERT_TRUE(engine.setPosition(150 * kFrameTime));
    engine.pause();
    EXPECT_EQ(engine.state(), MediaEngine::Paused);
    const int64_t held = engine.currentPosition();
    const int shown = fixtures::frameIndexOf(engine.grab());
    EXPECT_GE(shown, 150);
    EXPECT_EQ(held, shown == 150 ? 150 * kFrameTime : shown * kFrameTime);
    // Paused: a seek still lands exactly and no frame is announced.
    frames.clear();
    ASSERT_TRUE(engine.setPosition(20 * kFrameTime));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 20);
    EXPECT_FALSE(frames.wait(200));
}

TEST(MediaEngine, DisconnectReleasesTheFile)
{
    MediaEngine engine;
    engine.connectFile(ClipStore::path(fixtures::clipKinds().front()));
    engine.run();
    engine.disconnectFile();
    EXPECT_FALSE(engine.connected());
    EXPECT_EQ(engine.state(), MediaEngine::Stopped);
    EXPECT_EQ(engine.duration(), 0);
    EXPECT_TRUE(engine.grab().isNull());
}

// Files the engine cannot play leave it connected but silent: no frames,
// duration 0, a reason, and no hang or crash.
TEST(MediaEngine, UnplayableFilesGiveNoFramesAndAReason)
{
    test::ScratchDir dir;
    const QString text = dir.file("notes.avi");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is a text file, not a video.\n");
    file.close();
    const QString soundOnly = dir.file("sound.avi");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "pcm_s16le", soundOnly}));

    for (const QString& path : {text, soundOnly, dir.file("missing.avi")}) {
        MediaEngine engine;
        engine.connectFile(path);
        EXPECT_TRUE(engine.connected()) << path.toStdString();
        EXPECT_FALSE(engine.hasVideo());
        EXPECT_FALSE(engine.errorText().isEmpty());
        EXPECT_EQ(engine.duration(), 0);
        EXPECT_FALSE(engine.setPosition(0));
        engine.run();
        EXPECT_TRUE(engine.grab().isNull());
        EXPECT_EQ(AviVideoFrameCount(path), 0u);
    }
}

TEST(MediaEngine, TruncatedFilePlaysWhatItHas)
{
    test::ScratchDir dir;
    QFile whole(ClipStore::path(fixtures::clipKinds().front()));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.file("cut.avi");
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(whole.read(whole.size() / 2));
    half.close();

    MediaEngine engine;
    QSignalSpy events(&engine, &MediaEngine::eventNotify);
    engine.connectFile(cut);
    ASSERT_TRUE(engine.hasVideo());
    ASSERT_TRUE(engine.setPosition(10 * kFrameTime));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 10);
    // Beyond the cut: the last frame the file still holds, then the end event.
    engine.setPosition(engine.duration());
    EXPECT_FALSE(engine.grab().isNull());
    engine.run();
    ASSERT_TRUE(events.wait(5000));
    EXPECT_EQ(engine.nextEvent(), MediaEngine::kEndOfMedia);
}

// Bytes of the clip changed by `damage`, written to a new file.
QString damagedCopy(const test::ScratchDir& dir, const QString& source, const char* name,
                    const std::function<void(QByteArray&)>& damage)
{
    QFile whole(source);
    EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    damage(bytes);
    const QString path = dir.file(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

TEST(MediaEngine, CorruptStretchesDecodeAroundTheDamage)
{
    test::ScratchDir dir;
    const QString path = damagedCopy(dir, ClipStore::path(fixtures::clipKinds().front()), "garbled.avi",
                                     [](QByteArray& bytes) {
        for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 4096; ++i)
            bytes[i] = char((i * 7919) & 0xff);
    });
    MediaEngine engine;
    QSignalSpy events(&engine, &MediaEngine::eventNotify);
    engine.connectFile(path);
    ASSERT_TRUE(engine.hasVideo());
    for (const int frame : {0, 199, 60, 120, 5})
        engine.setPosition(frame * kFrameTime); // may land on a damaged frame, never hangs
    ASSERT_TRUE(engine.setPosition(5 * kFrameTime));
    EXPECT_EQ(fixtures::frameIndexOf(engine.grab()), 5);
    engine.setPosition(180 * kFrameTime);
    engine.run();
    ASSERT_TRUE(events.wait(5000));
}

TEST(MediaEngine, AbsurdFrameSizeIsRefusedBeforeDecoding)
{
    // Uncompressed video takes its size from the header alone.
    test::ScratchDir dir;
    const QString raw = dir.file("raw.avi");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x32:d=1", "-c:v", "rawvideo", "-pix_fmt", "bgr24", raw}));
    const QString path = damagedCopy(dir, raw, "huge.avi", [](QByteArray& bytes) {
        // The video format chunk (BITMAPINFOHEADER) claims 16000 x 16000 pixels,
        // which FFmpeg's own size check still lets through.
        const qsizetype format = bytes.indexOf("strf");
        ASSERT_GT(format, 0);
        for (const int field : {12, 16}) {
            bytes[format + field] = char(0x80);
            bytes[format + field + 1] = char(0x3e);
            bytes[format + field + 2] = 0;
            bytes[format + field + 3] = 0;
        }
    });
    MediaEngine engine;
    engine.connectFile(path);
    EXPECT_FALSE(engine.hasVideo());
    EXPECT_TRUE(engine.errorText().contains("huge.avi: the video frame size is out of bounds"))
        << engine.errorText().toStdString();
}

TEST(AviVideoFrameCount, ReadsTheVideoStreamLengthOfAviFilesOnly)
{
    EXPECT_EQ(AviVideoFrameCount(ClipStore::path(fixtures::clipKinds()[0])), 200u);
    EXPECT_EQ(AviVideoFrameCount(ClipStore::path(fixtures::clipKinds()[4])), 0u);

    // The sound stream first: the count is still the video stream's.
    test::ScratchDir dir;
    const QString soundFirst = dir.file("sound_first.avi");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=32x32:r=10:d=3", "-f", "lavfi", "-i", "sine=d=3",
                                 "-map", "1:a", "-map", "0:v", "-c:v", "mpeg4", "-c:a", "pcm_s16le", soundFirst}));
    EXPECT_EQ(AviVideoFrameCount(soundFirst), 30u);
    QFile file(soundFirst);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(65536);
    EXPECT_EQ(AviVideoFrameCountFromHeader(header), 30u);
    for (const int cut : {0, 11, 64, 200})
        EXPECT_EQ(AviVideoFrameCountFromHeader(header.left(cut)), 0u) << cut;
}

} // namespace
