// The AVI splitter's copy, driven through kelvara-cli split-avi: video
// packets identical to the source's, audio framed unchanged behind a WAV
// header whose format block is the source's own; sources cut short split
// as far as they hold whole chunks, with a warning, a data list of the wrong
// size walked as its chunks lie, other damage refused with one message and
// no output.
#include "avi/avi_split.h"
#include "platform/media/remux/avi_stream_copy.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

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

void setU32(QByteArray& bytes, qsizetype offset, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// What a split of a damaged source must give.
enum class Outcome {
    Refused,   // one message, exit 1, no output
    CutOff,    // the whole chunks before the cut, a warning, exit 0
    Whole,     // every chunk, as from the undamaged file
};

// Damage done to a good file's bytes.
struct Damage {
    const char* name;
    void (*apply)(QByteArray& bytes);
    Outcome outcome;
};

void cutInside(QByteArray& bytes, const char* kind)
{
    const DataChunk chunk = chunkAfter(bytes, kind, 60);
    bytes.truncate(chunk.offset + 8 + chunk.size / 2);
}

// A writer that is stopped leaves the sizes it writes at the end as it
// first wrote them: RIFF and data list sizes of all ones, no frame counts.
void neverFinished(QByteArray& bytes)
{
    cutInsideAFrame(bytes);
    setU32(bytes, 4, 0xffffffffu);
    setU32(bytes, topLevelChunk(bytes, "movi") + 4, 0xffffffffu);
    const qsizetype mainHeader = bytes.indexOf("avih");
    const qsizetype streamHeader = bytes.indexOf("strh");
    setU32(bytes, mainHeader + 8 + 16, 0);     // dwTotalFrames
    setU32(bytes, streamHeader + 8 + 32, 0);   // the video's dwLength
}

const Damage kDamages[] = {
    {"cut inside a video frame", cutInsideAFrame, Outcome::CutOff},
    {"cut inside an audio chunk", [](QByteArray& bytes) { cutInside(bytes, "wb"); }, Outcome::CutOff},
    {"cut right after a frame",
     [](QByteArray& bytes) {
         const DataChunk frame = chunkAfter(bytes, "dc", 60);
         bytes.truncate(frame.offset + 8 + frame.size);   // an odd frame keeps its payload, not its pad byte
     },
     Outcome::CutOff},
    {"cut inside a chunk header",
     [](QByteArray& bytes) { bytes.truncate(chunkAfter(bytes, "dc", 60).offset + 5); }, Outcome::CutOff},
    {"cut just before idx1", [](QByteArray& bytes) { bytes.truncate(topLevelChunk(bytes, "idx1")); }, Outcome::CutOff},
    {"cut inside idx1", [](QByteArray& bytes) { bytes.truncate(topLevelChunk(bytes, "idx1") + 8 + 16 * 10 + 7); },
     Outcome::CutOff},
    {"a stopped writer's sizes, cut inside a frame", neverFinished, Outcome::CutOff},
    {"movi list size 4, its chunks behind it",
     [](QByteArray& bytes) { setU32(bytes, topLevelChunk(bytes, "movi") + 4, 4); }, Outcome::Whole},
    {"movi list size 4, idx1 removed",
     [](QByteArray& bytes) {
         setU32(bytes, topLevelChunk(bytes, "movi") + 4, 4);
         bytes.truncate(topLevelChunk(bytes, "idx1"));
         setU32(bytes, 4, uint32_t(bytes.size() - 8));
     },
     Outcome::Whole},
    {"cut inside the header list", [](QByteArray& bytes) { bytes.truncate(topLevelChunk(bytes, "hdrl") + 100); },
     Outcome::Refused},
    {"cut inside the first frame",
     [](QByteArray& bytes) {
         const DataChunk first = dataChunks(bytes).front();
         bytes.truncate(first.offset + 8 + first.size / 2);
     },
     Outcome::Refused},
    {"cut, and damaged in the middle",
     [](QByteArray& bytes) {
         cutInsideAFrame(bytes);
         const qsizetype middle = chunkAfter(bytes, "dc", 30).offset;
         bytes.replace(middle, 4, "\xf3\x9a\x07\xe1");
         setU32(bytes, middle + 4, 0x7ffffff0);
     },
     Outcome::Refused},
    {"movi list claims more than the whole file",
     [](QByteArray& bytes) { setU32(bytes, topLevelChunk(bytes, "movi") + 4, 0x7ffffff0); }, Outcome::Refused},
    {"first data chunk claims more than its list, idx1 removed", makeFirstChunkLie, Outcome::Refused},
    {"not an AVI file", [](QByteArray& bytes) { bytes.replace(8, 4, "WAVE"); }, Outcome::Refused},
};

struct DamagedSource {
    const char* name;
    QStringList codecs;
};

const DamagedSource kDamagedSources[] = {
    {"MPEG-4 and PCM", {"-s", "320x240", "-c:v", "mpeg4", "-c:a", "pcm_s16le"}},
    {"MJPEG and MP3", {"-s", "321x241", "-c:v", "mjpeg", "-c:a", "libmp3lame", "-b:a", "128k"}},
};

// What ffprobe reads of the undamaged file, once for all its damages.
struct GoodFile {
    std::vector<Packet> video;
    std::vector<Packet> audio;
    QByteArray sound;   // the audio packets end to end
};

// The outputs hold what `good` holds whole up to `end`, as ffprobe reads it,
// and decode cleanly; returns the frames of the video.
int64_t expectWholeChunksUpTo(const GoodFile& good, qint64 end, const QString& video, const QString& audio)
{
    const std::vector<Packet> frames = packetsEndingBy(good.video, end);
    EXPECT_FALSE(frames.empty());
    EXPECT_EQ(contentOf(packets(video, "v:0")), contentOf(frames));
    const QByteArray facts = test::runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets",
                                                       "-show_entries", "stream=nb_frames,nb_read_packets", "-of",
                                                       "csv", video})
                                 .output.trimmed();
    EXPECT_EQ(facts, "stream," + QByteArray::number(framesUpTo(frames)) + "," + QByteArray::number(frames.size()));

    qint64 audioBytes = 0;
    for (const Packet& packet : packetsEndingBy(good.audio, end))
        audioBytes += packet.size;
    const QByteArray wav = fileBytes(audio);
    EXPECT_GE(wav.size(), 24);
    const int data = wav.size() >= 24 ? 28 + int(u32(wav, 16)) : 0;
    EXPECT_EQ(u32(wav, 4), uint32_t(wav.size() - 8));
    EXPECT_EQ(u32(wav, data - 4), uint32_t(audioBytes));
    EXPECT_TRUE(wav.mid(data) == good.sound.left(audioBytes)) << "the data chunk is not the whole audio chunks";

    for (const QString& output : {video, audio}) {
        const test::ToolResult decode = test::runTool("ffmpeg", {"-v", "error", "-i", output, "-f", "null", "-"});
        EXPECT_EQ(decode.exitCode, 0);
        EXPECT_TRUE(decode.output.isEmpty()) << decode.output.toStdString();
    }
    return framesUpTo(frames);
}

} // namespace

// A recording cut short is split as far as it holds whole chunks, with a
// warning that names the file and where it now ends; a data list of the
// wrong size is walked as its chunks lie; damage of any other kind, and a
// cut that leaves nothing to copy, is refused with one message and no output.
TEST(SplitAvi, DamagedSourcesAreSplitAsFarAsTheyHoldOrRefused)
{
    test::ScratchDir dir;
    for (const DamagedSource& kind : kDamagedSources) {
        SCOPED_TRACE(kind.name);
        const QString path = makeSource(dir.file("good.avi"), kind.codecs, "3");
        ASSERT_FALSE(path.isEmpty());
        const GoodFile good{packets(path, "v:0"), packets(path, "a:0"), audioPackets(path)};
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(damage.name);
            test::ScratchDir out;
            const QString source = out.file("damaged.avi");
            QByteArray bytes = fileBytes(path);
            damage.apply(bytes);
            ASSERT_TRUE(writeFile(source, bytes));
            const QString video = out.file("v.avi");
            const QString audio = out.file("a.wav");

            const test::ToolResult run = splitAvi(source, video, audio);
            const QByteArray said = run.output;
            if (damage.outcome == Outcome::Refused) {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
                EXPECT_TRUE(said.startsWith(("kelvara-cli: " + source + ": ").toUtf8())) << said.toStdString();
                EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"damaged.avi"});
                continue;
            }
            ASSERT_EQ(run.exitCode, 0) << said.toStdString();
            const bool cut = damage.outcome == Outcome::CutOff;
            const int64_t frames =
                expectWholeChunksUpTo(good, cut ? bytes.size() : std::numeric_limits<qint64>::max(), video, audio);
            const QString warning = "kelvara-cli: warning: " + cutOffWarning(source, frames * 40) + "\n";
            EXPECT_EQ(said.contains(warning.toUtf8()), cut) << said.toStdString();
            EXPECT_EQ(said.contains("warning"), cut) << said.toStdString();
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        }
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
