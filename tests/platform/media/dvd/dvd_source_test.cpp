// The DVD source against the authored test disc: its start-up menu, the
// buttons, the titles' exact frames, and discs that cannot be played.
#include "../dvd_fixtures.h"
#include "platform/media/dvd/dvd_source.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Step = DvdSource::Step;

// Advances until the navigator holds a still (the menu), at most `limit` steps.
bool runToStill(DvdSource& source, int limit = 500)
{
    for (int i = 0; i < limit; ++i) {
        const Step step = source.advance();
        if (step == Step::Still)
            return true;
        if (step == Step::End)
            return false;
    }
    return false;
}

QRgb pixelAt(const QImage& picture, QPoint native, QSize nativeSize)
{
    return picture.pixel(native.x() * picture.width() / nativeSize.width(),
                         native.y() * picture.height() / nativeSize.height()) & 0xffffff;
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QPoint centreOf(const QRect& r) { return r.center(); }

TEST(DvdSource, StartUpMenuShowsItsBackgroundWithTheFirstButtonLit)
{
    DvdSource source(fixtures::dvdFolder());
    ASSERT_TRUE(runToStill(source));
    const QImage picture = source.picture();
    ASSERT_EQ(picture.size(), QSize(768, 576));
    EXPECT_EQ(source.nativeSize(), QSize(720, 576));
    EXPECT_LT(distance(pixelAt(picture, {40, 40}, source.nativeSize()), fixtures::kDvdMenuBackground), 24);
    EXPECT_EQ(source.highlightedButton(), 1);
    const QRgb lit = pixelAt(picture, centreOf(fixtures::kDvdButtons[0]), source.nativeSize());
    const QRgb unlit = pixelAt(picture, centreOf(fixtures::kDvdButtons[1]), source.nativeSize());
    EXPECT_GT(distance(lit, unlit), 60);
}

TEST(DvdSource, PointingAtTheSecondButtonLightsItAndActivatingPlaysTitleTwo)
{
    DvdSource source(fixtures::dvdFolder());
    ASSERT_TRUE(runToStill(source));
    EXPECT_FALSE(source.selectAt({20, 20}));
    EXPECT_EQ(source.highlightedButton(), 1);
    ASSERT_TRUE(source.selectAt(centreOf(fixtures::kDvdButtons[1])));
    EXPECT_EQ(source.highlightedButton(), 2);
    ASSERT_TRUE(source.activate());
    int index = -1;
    for (int i = 0; i < 30 && index < fixtures::kDvdTitleTwoOffset + 10; ++i) {
        ASSERT_EQ(source.advance(), Step::Picture);
        index = fixtures::frameIndexOf(source.picture());
    }
    EXPECT_GE(index, fixtures::kDvdTitleTwoOffset + 10);
}

TEST(DvdSource, ArrowsMoveTheHighlightBetweenButtons)
{
    DvdSource source(fixtures::dvdFolder());
    ASSERT_TRUE(runToStill(source));
    EXPECT_TRUE(source.moveSelection(DvdSource::Direction::Right));
    EXPECT_EQ(source.highlightedButton(), 2);
    EXPECT_TRUE(source.moveSelection(DvdSource::Direction::Left));
    EXPECT_EQ(source.highlightedButton(), 1);
}

// Every frame of both titles, from the title's own start, whichever was
// shown before: the menu's pictures never count as a title's.
TEST(DvdSource, TitleFramesComeInOrderAtTheirPositions)
{
    DvdSource source(fixtures::dvdFolder());
    ASSERT_EQ(source.titleCount(), 2);
    EXPECT_EQ(source.titleDuration(1) / 1'000'000, fixtures::kDvdTitleSeconds * 10);
    for (const int title : {1, 2}) {
        source.playTitle(title);
        const int offset = title == 2 ? fixtures::kDvdTitleTwoOffset : 0;
        for (int n = 0; n < fixtures::kDvdTitleSeconds * 25; ++n) {
            ASSERT_EQ(source.advance(), Step::Picture) << title << " " << n;
            EXPECT_EQ(source.position(), n * 400'000) << title << " " << n;
            EXPECT_TRUE(source.holds(n * 400'000 + 399'999));
            EXPECT_FALSE(source.holds(n * 400'000 + 400'000));
            ASSERT_EQ(fixtures::frameIndexOf(source.picture()), offset + n) << title;
        }
    }
    EXPECT_THROW(source.playTitle(3), KelvaraError);
}

// Keeps what a source hands its sound output since the last flush.
class RecordingSound : public DvdAudioSink {
public:
    AudioFormat format() const override { return {48000, 2}; }
    void push(const QByteArray& pcm, int64_t position) override
    {
        if (pcm.isEmpty())
            return;
        if (sinceFlush == 0)
            firstPosition = position;
        sinceFlush += pcm.size() / 4;
        const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
        for (qsizetype i = 0; i < pcm.size() / 2; i += 2)
            left.push_back(samples[i]);
    }
    void flush(int64_t position) override
    {
        ++flushes;
        flushedAt = position;
        sinceFlush = 0;
    }

    // Rises through zero per second of the left channel (from below -256 to
    // above 256, so coding noise near zero does not count): the tone's pitch.
    int pitch() const
    {
        int rising = 0;
        bool low = false;
        for (const int16_t sample : left) {
            rising += low && sample > 256;
            low = sample < -256 || (low && sample <= 256);
        }
        return left.empty() ? 0 : int(int64_t(rising) * 48000 / int64_t(left.size()));
    }

    std::vector<int16_t> left; // all of it, flushed or not
    int64_t sinceFlush = 0;
    int64_t firstPosition = -1; // of the first chunk after the last flush
    int flushes = 0;
    int64_t flushedAt = -1;
};

// Every disc's title sounds its whole length as the fixture's 440 Hz tone,
// whatever the sound's coding (a byte order mixed up in LPCM would not be
// a tone), and starts with the title's first picture.
TEST(DvdSource, TitleSoundReachesTheOutputWholeAndInTune)
{
    struct Case {
        QString disc;
        const char* coding;
        int seconds;
    };
    const Case cases[] = {
        {fixtures::dvdFolder(), "AC-3", fixtures::kDvdTitleSeconds},
        {fixtures::dvdVariantFolder("ntsc"), "LPCM", fixtures::kDvdVariantSeconds},
        {fixtures::dvdVariantFolder("wide"), "MPEG audio", fixtures::kDvdVariantSeconds},
    };
    for (const Case& c : cases) {
        DvdSource source(c.disc);
        RecordingSound sound;
        source.setAudioSink(&sound);
        source.playTitle(1);
        EXPECT_EQ(sound.flushedAt, 0) << c.coding;
        EXPECT_FALSE(source.hasSound());
        std::optional<int64_t> firstPosition;
        while (source.advance() == Step::Picture) {
            if (!firstPosition && sound.sinceFlush > 0)
                firstPosition = sound.firstPosition;
        }
        ASSERT_TRUE(firstPosition) << c.coding;
        // Within one coded frame of sound (an AC-3 frame is 1536 samples).
        EXPECT_NEAR(double(sound.left.size()), c.seconds * 48000.0, 2000.0) << c.coding;
        EXPECT_NEAR(sound.pitch(), 440, 5) << c.coding;
        EXPECT_NEAR(double(*firstPosition), 0.0, 400'000.0) << c.coding;
    }
}

// Leaving the menu for a title drops the menu's sound, and the title's
// sound lines up with its pictures on the same timeline.
TEST(DvdSource, ActivatingAButtonFlushesTheSoundAndTheTitleSoundsWithItsPictures)
{
    DvdSource source(fixtures::dvdFolder());
    RecordingSound sound;
    source.setAudioSink(&sound);
    ASSERT_TRUE(runToStill(source));
    const int flushesInMenu = sound.flushes;
    ASSERT_TRUE(source.selectAt(centreOf(fixtures::kDvdButtons[1])));
    ASSERT_TRUE(source.activate());
    EXPECT_EQ(sound.flushes, flushesInMenu + 1);
    EXPECT_EQ(sound.sinceFlush, 0);
    int64_t firstTitlePicture = -1;
    for (int i = 0; i < 30 && firstTitlePicture < 0; ++i) {
        ASSERT_EQ(source.advance(), Step::Picture);
        if (fixtures::frameIndexOf(source.picture()) == fixtures::kDvdTitleTwoOffset)
            firstTitlePicture = source.position();
    }
    ASSERT_GE(firstTitlePicture, 0);
    ASSERT_GT(sound.sinceFlush, 0);
    EXPECT_TRUE(source.hasSound());
    EXPECT_NEAR(double(sound.firstPosition), double(firstTitlePicture), 400'000.0);
}

// Ways to spoil a copy of the disc, and the one message each gives.
void truncate(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(size);
}

void fillWithGarbage(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'k'));
    }
}

// Sets the scrambling bits of every video pack, as on a CSS-encrypted disc.
void scrambleVideo(const QString& vob)
{
    QFile file(vob);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    for (qsizetype block = 0; block + 2048 <= data.size(); block += 2048) {
        char* pes = data.data() + block + 14 + (data[block + 13] & 7);
        if (pes[3] == char(0xe0))
            pes[6] = char(pes[6] | 0x10);
    }
    file.seek(0);
    file.write(data);
}

TEST(DvdSource, UnplayableDiscsGiveOneMessageNamingThePath)
{
    struct Case {
        const char* what;
        std::function<void(const QString& videoTs)> spoil;
        QString reason; // empty: the disc still plays
    };
    const Case cases[] = {
        {"no IFO", [](const QString& v) { QDir(v).removeRecursively(); QDir().mkpath(v); },
         "no DVD video here (VIDEO_TS.IFO is missing)"},
        {"truncated IFO, good backup", [](const QString& v) { truncate(v + "/VIDEO_TS.IFO", 100); }, ""},
        {"truncated IFO and backup",
         [](const QString& v) {
             truncate(v + "/VIDEO_TS.IFO", 100);
             truncate(v + "/VIDEO_TS.BUP", 100);
         },
         "VIDEO_TS.IFO is damaged and so is its backup VIDEO_TS.BUP"},
        {"garbage", fillWithGarbage, "VIDEO_TS.IFO is damaged and so is its backup VIDEO_TS.BUP"},
        {"garbage video", [](const QString& v) {
             for (const char* name : {"/VIDEO_TS.VOB", "/VTS_01_1.VOB"}) {
                 QFile file(v + name);
                 ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                 file.write(QByteArray(file.size(), 'k'));
             }
         }, "the disc's video cannot be read (damaged or protected)"},
        {"encrypted", [](const QString& v) { scrambleVideo(v + "/VIDEO_TS.VOB"); },
         "the disc is encrypted and cannot be read"},
        // Start-up menus that only jump to each other: the navigator would never return.
        {"looping menus",
         [](const QString& v) {
             for (const char* name : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
                 QFile::remove(v + name);
                 ASSERT_TRUE(QFile::copy(fixtures::dvdVariantFolder("loop") + "/VIDEO_TS" + name, v + name));
             }
         },
         "the disc's menus only jump to one another and never show a picture"},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        const QString videoTs = fixtures::copyDvd(dir.path());
        c.spoil(videoTs);
        const QString path = videoTs + "/VIDEO_TS.IFO";
        const QString error = test::errorOf([&] {
            DvdSource source(path);
            runToStill(source);
            EXPECT_FALSE(source.picture().isNull()) << c.what;
        });
        EXPECT_EQ(error.toStdString(), (c.reason.isEmpty() ? QString() : path + ": " + c.reason).toStdString()) << c.what;
    }
}

// The error of opening `path` and running it to its first still, got in a
// child process: a disc that traps the navigator would block the call for
// ever, so the child is given up on after a generous while and the test fails
// instead of hanging.
QString errorInChildProcess(const QString& path)
{
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const QByteArray error = test::errorOf([&] {
            DvdSource source(path);
            runToStill(source);
        }).toUtf8();
        const bool written = write(channel[1], error.constData(), size_t(error.size())) == error.size();
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    QByteArray error;
    pollfd readable{channel[0], POLLIN, 0};
    char buffer[512];
    bool returned = false;
    while (poll(&readable, 1, 120000) > 0) {
        const ssize_t count = read(channel[0], buffer, sizeof buffer);
        if (count <= 0) {
            returned = count == 0;
            break;
        }
        error.append(buffer, size_t(count));
    }
    close(channel[0]);
    if (!returned)
        kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return returned ? QString::fromUtf8(error) : QStringLiteral("(the open never returned)");
}

TEST(DvdSource, DiscsWhoseChainsOnlyJumpToOneAnotherAreRefusedWithoutHanging)
{
    // Menus of the title set that jump to each other; a title that jumps,
    // before its pictures, to a menu that jumps back to it.
    for (const char* variant : {"loop-vtsm", "loop-title"}) {
        const QString path = fixtures::dvdVariantFolder(variant) + "/VIDEO_TS/VIDEO_TS.IFO";
        EXPECT_EQ(errorInChildProcess(path).toStdString(),
                  (path + ": the disc's menus only jump to one another and never show a picture").toStdString())
            << variant;
    }
}

} // namespace
