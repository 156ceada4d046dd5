// The AVI splitter's copy, driven through kelvara-cli split-avi: video
// packets identical to the source's, audio framed unchanged behind a WAV
// header whose format block is the source's own, damaged sources refused
// with one message and no output.
#include "avi/avi_split.h"
#include "platform/media/remux/avi_stream_copy.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace split_fixtures;

namespace {

test::ToolResult splitAvi(const QString& source, const QString& video, const QString& audio,
                          const QStringList& more = {})
{
    return test::runTool(test::cliPath(),
                         QStringList{"split-avi", source, "--video", video, "--audio", audio} + more);
}

struct CodecCase {
    const char* name;
    QStringList codecs;
    int formatSize;       // F of the "fmt " chunk
    uint16_t formatTag;

    friend void PrintTo(const CodecCase& kind, std::ostream* out) { *out << kind.name; }
};

class SplitCodecs : public ::testing::TestWithParam<CodecCase> {};

} // namespace

TEST_P(SplitCodecs, CopiesVideoPacketsAndFramesTheAudioUnchanged)
{
    const CodecCase& kind = GetParam();
    test::ScratchDir dir;
    const QString source = makeSource(dir.file("source.avi"), kind.codecs);
    ASSERT_FALSE(source.isEmpty());
    const QString video = dir.file("video.avi");
    const QString audio = dir.file("audio.mp3");   // the extension does not matter

    const test::ToolResult run = splitAvi(source, video, audio);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_EQ(packetList(video, "v:0"), packetList(source, "v:0"));
    EXPECT_EQ(videoStreamFacts(video), videoStreamFacts(source));
    EXPECT_TRUE(packetList(video, "a").isEmpty());
    EXPECT_TRUE(fileBytes(video).contains("idx1"));

    const QByteArray wav = fileBytes(audio);
    const QByteArray samples = audioPackets(source);
    const int headerSize = kind.formatSize + 28;
    ASSERT_EQ(wav.size(), headerSize + samples.size());
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(u32(wav, 4), uint32_t(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), uint32_t(kind.formatSize));
    EXPECT_EQ(qFromLittleEndian<uint16_t>(wav.constData() + 20), kind.formatTag);
    EXPECT_EQ(wav.mid(20 + kind.formatSize, 4), "data");
    EXPECT_EQ(u32(wav, 24 + kind.formatSize), uint32_t(samples.size()));
    EXPECT_TRUE(wav.mid(headerSize) == samples) << "the data chunk differs from the source's audio packets";
    // Another reader takes the file for what it is.
    const test::ToolResult decode = test::runTool("ffmpeg", {"-v", "error", "-i", audio, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_TRUE(decode.output.isEmpty()) << decode.output.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);   // no temporary left
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SplitCodecs,
    ::testing::Values(CodecCase{"Mpeg4Pcm", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, 18, 0x0001},
                      CodecCase{"Mpeg4Mp3", {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-b:a", "128k"}, 30, 0x0055},
                      CodecCase{"MjpegAdpcm", {"-c:v", "mjpeg", "-c:a", "adpcm_ms"}, 50, 0x0002}),
    [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

// The sizes a 10 s 44.1 kHz 16-bit stereo PCM track must give, byte for byte.
TEST(SplitAvi, PcmHeaderOfTenSecondsMatchesTheWaveLayout)
{
    test::ScratchDir dir;
    const QString source = makePcmSource(dir.file("source.avi"));
    ASSERT_FALSE(source.isEmpty());
    ASSERT_EQ(splitAvi(source, dir.file("v.avi"), dir.file("a.wav")).exitCode, 0);
    const QByteArray wav = fileBytes(dir.file("a.wav"));
    ASSERT_EQ(wav.size(), 1'764'046);
    const QByteArray expected = QByteArray::fromHex("52494646" "c6ea1a00" "57415645" "666d7420" "12000000"
                                                    "0100" "0200" "44ac0000" "10b10200" "0400" "1000" "0000"
                                                    "64617461" "a0ea1a00");
    EXPECT_EQ(wav.left(46).toHex(), expected.toHex());
    EXPECT_EQ(u32(wav, 4), 1'764'038u);
    EXPECT_EQ(u32(wav, 42), 1'764'000u);
}

TEST(SplitAvi, WithoutAudioWritesTheVideoAloneAndWithoutVideoNothing)
{
    test::ScratchDir dir;
    const QString silent = makeSource(dir.file("silent.avi"), {"-c:v", "mpeg4", "-an"});
    const QString blind = makeSource(dir.file("blind.avi"), {"-vn", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(silent.isEmpty());
    ASSERT_FALSE(blind.isEmpty());

    const test::ToolResult noAudio = splitAvi(silent, dir.file("v1.avi"), dir.file("a1.wav"));
    EXPECT_EQ(noAudio.exitCode, 0) << noAudio.output.toStdString();
    EXPECT_TRUE(noAudio.output.contains("Audio pin not found"));
    EXPECT_EQ(packetList(dir.file("v1.avi"), "v:0"), packetList(silent, "v:0"));
    EXPECT_FALSE(QFile::exists(dir.file("a1.wav")));

    const test::ToolResult noVideo = splitAvi(blind, dir.file("v2.avi"), dir.file("a2.wav"));
    EXPECT_EQ(noVideo.exitCode, 1);
    EXPECT_TRUE(noVideo.output.contains("Video pin not found"));
    EXPECT_FALSE(QFile::exists(dir.file("v2.avi")));
    EXPECT_FALSE(QFile::exists(dir.file("a2.wav")));
}

namespace {

// Damage done to a good file's bytes.
struct Damage {
    const char* name;
    void (*apply)(QByteArray& bytes);
};

void setU32(QByteArray& bytes, qsizetype offset, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

const Damage kDamages[] = {
    {"cut at 60 percent, so no idx1 and sizes past the end", [](QByteArray& bytes) { bytes.truncate(bytes.size() * 6 / 10); }},
    {"movi list claims more than the file",
     [](QByteArray& bytes) { setU32(bytes, bytes.indexOf("movi") - 4, 0x7ffffff0); }},
    {"first data chunk claims more than its list, idx1 removed", makeFirstChunkLie},
    {"not an AVI file", [](QByteArray& bytes) { bytes.replace(8, 4, "WAVE"); }},
};

} // namespace

TEST(SplitAvi, DamagedSourcesFailWithOneMessageAndNoOutput)
{
    test::ScratchDir dir;
    const QString good = makePcmSource(dir.file("good.avi"));
    ASSERT_FALSE(good.isEmpty());
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        test::ScratchDir out;
        const QString source = out.file("damaged.avi");
        QByteArray bytes = fileBytes(good);
        damage.apply(bytes);
        ASSERT_TRUE(writeFile(source, bytes));

        const test::ToolResult run = splitAvi(source, out.file("v.avi"), out.file("a.wav"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output.count('\n'), 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.startsWith(("kelvara-cli: " + source + ": ").toUtf8())) << run.output.toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"damaged.avi"});
    }
}

// Audio that a WAV file's 32-bit sizes cannot describe is refused before
// anything is written: a sparse second RIFF part holds a 4 GB audio chunk.
TEST(SplitAvi, AudioBeyondFourGigabytesIsRefusedBeforeWriting)
{
    test::ScratchDir dir;
    const QString good = makePcmSource(dir.file("good.avi"));
    ASSERT_FALSE(good.isEmpty());
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 part = file.size() + (file.size() & 1);
    const uint32_t chunk = 0xfffff000u;
    QByteArray head("RIFF\0\0\0\0AVIXLIST\0\0\0\0movi01wb\0\0\0\0", 32);
    setU32(head, 4, chunk + 24);
    setU32(head, 16, chunk + 12);
    setU32(head, 28, chunk);
    ASSERT_TRUE(file.resize(part));
    ASSERT_TRUE(file.seek(part));
    ASSERT_EQ(file.write(head), head.size());
    ASSERT_TRUE(file.resize(part + head.size() + chunk));   // a hole, no disk used
    file.close();

    const test::ToolResult run = splitAvi(good, dir.file("v.avi"), dir.file("a.wav"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(dir.file("a.wav").toUtf8() + ": the audio is too large for a WAV file"))
        << run.output.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"good.avi"});
}

TEST(SplitAvi, CommandLineKeepsExistingOutputsUnlessAskedAndChecksItsUsage)
{
    test::ScratchDir dir;
    const QString source = makeSource(dir.file("s.avi"), {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, "1");
    ASSERT_FALSE(source.isEmpty());
    const QString video = dir.file("v.avi");
    const QString audio = dir.file("a.wav");
    for (const QString& path : {video, audio}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const test::ToolResult refused = splitAvi(source, video, audio);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains("--overwrite"));
    EXPECT_EQ(fileBytes(video), "keep");

    const test::ToolResult replaced = splitAvi(source, video, audio, {"--overwrite"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output.toStdString();
    EXPECT_EQ(packetList(video, "v:0"), packetList(source, "v:0"));
    EXPECT_TRUE(replaced.output.contains("split-avi: 1 s of 1 s"));

    EXPECT_EQ(test::runTool(test::cliPath(), {"split-avi", source, "--video", video}).exitCode, 2);
    EXPECT_EQ(splitAvi(source, video, video).exitCode, 2);
    const test::ToolResult help = test::runTool(test::cliPath(), {"split-avi", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("Example:"));
}

// A report that says stop ends the run wherever it is and leaves nothing
// behind: in the copy of an indexed file, whose chunks are planned from its
// index without a question, and in the walk over the chunks of a long file
// without an index, which asks before any output exists.
TEST(SplitAvi, StopAskedByTheReportLeavesNoOutput)
{
    test::ScratchDir dir;
    const QString indexed = makeSource(dir.file("long.avi"), {"-s", "16x16", "-c:v", "mjpeg", "-c:a", "pcm_s16le"}, "100");
    ASSERT_FALSE(indexed.isEmpty());
    QByteArray bytes = fileBytes(indexed);
    bytes.truncate(bytes.indexOf("idx1"));
    qToLittleEndian<uint32_t>(uint32_t(bytes.size() - 8), bytes.data() + 4);
    const QString unindexed = dir.file("unindexed.avi");
    ASSERT_TRUE(writeFile(unindexed, bytes));
    const QString out = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const struct {
        QString source;
        qsizetype filesAtFirstReport;   // in the output folder
    } cases[] = {{indexed, 2}, {unindexed, 0}};
    for (const auto& [source, filesAtFirstReport] : cases) {
        for (const int stopAt : {1, 50}) {
            SCOPED_TRACE(source.toStdString() + " " + std::to_string(stopAt));
            AviStreamCopy copy(source);
            int reports = 0;
            qsizetype files = -1;
            const bool completed = SplitAvi(copy, {out + "/v.avi", out + "/a.wav"}, [&](int64_t, int64_t) {
                if (reports == 0)
                    files = QDir(out).entryList(QDir::Files | QDir::Hidden).size();
                return ++reports < stopAt;
            });
            EXPECT_FALSE(completed);
            EXPECT_EQ(reports, stopAt);
            EXPECT_EQ(files, filesAtFirstReport);
            EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}
