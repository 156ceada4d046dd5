// The splitter's chunk-by-chunk copy: sources it takes as stored (a plain
// file, a file whose video is not the first stream, a file of OpenDML parts,
// a data list that claims none of its chunks)
// and sources it leaves to the packet copy (no index), each giving the same
// packets as the source; a hand-made source whose chunks the copy moves in
// runs (odd sizes and their pad bytes, JUNK between frames, audio between
// video), long enough for the chunk lists to leave memory; the OpenDML
// layout of a large output, made here with small parts; the same bytes
// whether the source is read in blocks or chunk by chunk, and whether its
// chunks are planned from the index or walked; the plan matching the walk;
// a file of parts cut short; damage the copy meets partway; the chunk list itself; and the byte mover
// under it, within one file system, across two, and from a source that ends
// early.
#include "avi/avi_split.h"
#include "platform/error.h"
#include "platform/media/remux/avi_chunk_list.h"
#include "platform/media/remux/avi_chunks.h"
#include "platform/media/remux/avi_copy_writer.h"
#include "platform/media/remux/avi_stream_copy.h"
#include "platform/media/remux/range_copier.h"
#include "platform/replacing_file.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace split_fixtures;

namespace {

// Splits `source` in this process; whether the chunks were copied as stored.
bool splitHere(const QString& source, const SplitTargets& targets)
{
    AviStreamCopy copy(source);
    const bool done = SplitAvi(copy, targets, [](int64_t, int64_t) { return true; });
    EXPECT_TRUE(done);
    return copy.copiesChunks();
}

// `source`'s video chunks rewritten by AviCopyWriter in parts of `partLimit` bytes.
void rewriteVideo(const QString& source, const QString& target, int64_t partLimit)
{
    QFile input(source);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    const std::vector<AviStreamInfo> streams = ReadAviStreams(input, source);
    const std::optional<AviChunkMap> map = MapAviChunks(input, source, 0, 1);
    ASSERT_TRUE(map && map->copyable);
    ReplacingFile output(target);
    RangeCopier copier(input.handle(), source);
    AviCopyWriter writer(*map, streams[0], output.handle(), target, partLimit);
    EXPECT_TRUE(writer.extended());
    while (!writer.done())
        writer.add(copier);
    writer.finish();
    output.commit();
}

struct SourceCase {
    const char* name;
    // Makes the source in `dir` from a plain ffmpeg-made file `plain`.
    QString (*make)(const QString& dir, const QString& plain);
    bool copiesChunks;
};

const SourceCase kSources[] = {
    {"plain", [](const QString&, const QString& plain) { return plain; }, true},
    {"video as the second stream",
     [](const QString& dir, const QString& plain) {
         const QString path = dir + "/swapped.avi";
         return test::runFfmpeg({"-i", plain, "-map", "0:a", "-map", "0:v", "-c", "copy", path}) ? path : QString();
     },
     true},
    {"OpenDML parts, idx1 for the first only",
     [](const QString& dir, const QString& plain) {
         // The parts hold the video alone; the WAV side is checked elsewhere.
         const QString path = dir + "/parts.avi";
         rewriteVideo(plain, path, 64 << 10);
         return path;
     },
     true},
    {"a data list that claims none of its chunks, idx1 listing them",
     [](const QString& dir, const QString& plain) {
         QByteArray bytes = fileBytes(plain);
         qToLittleEndian<uint32_t>(4, bytes.data() + topLevelChunk(bytes, "movi") + 4);
         const QString path = dir + "/short_movi.avi";
         return writeFile(path, bytes) ? path : QString();
     },
     true},
    {"no index at all",
     [](const QString& dir, const QString& plain) {
         QByteArray bytes = fileBytes(plain);
         bytes.truncate(bytes.indexOf("idx1"));
         qToLittleEndian<uint32_t>(uint32_t(bytes.size() - 8), bytes.data() + 4);
         const QString path = dir + "/unindexed.avi";
         return writeFile(path, bytes) ? path : QString();
     },
     false},
};

} // namespace

TEST(AviChunkCopy, EverySourceGivesTheSourcesPacketsByTheRightPath)
{
    test::ScratchDir dir;
    const QString plain = makePcmSource(dir.file("plain.avi"));
    ASSERT_FALSE(plain.isEmpty());
    for (const SourceCase& kind : kSources) {
        SCOPED_TRACE(kind.name);
        const QString source = kind.make(dir.path(), plain);
        ASSERT_FALSE(source.isEmpty());
        const QString video = dir.file("video.avi");
        const QString audio = dir.file("audio.wav");
        EXPECT_EQ(splitHere(source, {video, audio}), kind.copiesChunks);
        EXPECT_EQ(packetList(video, "v:0"), packetList(source, "v:0"));
        EXPECT_EQ(videoStreamFacts(video), videoStreamFacts(source));
        if (QFile::exists(audio)) {
            EXPECT_TRUE(fileBytes(audio).mid(46) == audioPackets(source));
            QFile::remove(audio);
        }
        QFile::remove(video);
    }
}

namespace {

QByteArray le32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray riffChunk(const char* id, const QByteArray& payload)
{
    return QByteArray(id, 4) + le32(uint32_t(payload.size())) + payload + (payload.size() & 1 ? "\x7f" : "");
}

QByteArray riffList(const char* type, const QByteArray& content) { return riffChunk("LIST", QByteArray(type, 4) + content); }

QByteArray words(std::initializer_list<uint32_t> values)
{
    QByteArray bytes;
    for (const uint32_t value : values)
        bytes += le32(value);
    return bytes;
}

constexpr uint32_t tag(const char (&text)[5])
{
    return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8 | uint32_t(uchar(text[2])) << 16
        | uint32_t(uchar(text[3])) << 24;
}

// An uncompressed 4x2 video stream at 25 frames a second and 8 kHz 8-bit
// mono PCM, written chunk by chunk so that every way chunks can lie is
// there: frames of odd sizes (their pad bytes not zero), frames one after
// another, JUNK between frames, runs of audio chunks, some of odd sizes.
// `groups` repeats the pattern; `frameBytes` makes the frames larger; the
// video is the second stream unless `videoFirst`. Returns the audio payloads
// end to end.
QByteArray makeRunSource(const QString& path, int groups, int frameBytes = 0, bool videoFirst = true)
{
    const char* videoId = videoFirst ? "00dc" : "01dc";
    const char* audioId = videoFirst ? "01wb" : "00wb";
    struct Entry {
        const char* id;
        QByteArray payload;
        bool key;
    };
    std::vector<Entry> entries;
    QByteArray audio;
    int frames = 0;
    for (int g = 0; g < groups; ++g) {
        const auto payload = [g](int size, char seed) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i)
                bytes[i] = char(seed + g * 13 + i);
            return bytes;
        };
        entries.push_back({videoId, payload(frameBytes + 21 + g % 5, 'v'), g % 10 == 0});
        entries.push_back({videoId, payload(frameBytes + 16 + g % 3, 'w'), false});
        if (g % 2)
            entries.push_back({"JUNK", payload(1 + g % 4, 'j'), false});
        entries.push_back({audioId, payload(3 + g % 5, 'a'), false});
        entries.push_back({audioId, payload(4, 'b'), false});
        frames += 2;
    }
    QByteArray movi;
    QByteArray index;
    for (const Entry& entry : entries) {
        if (QByteArray(entry.id) != "JUNK")
            index += QByteArray(entry.id, 4)
                + words({entry.key ? 0x10u : 0u, uint32_t(4 + movi.size()), uint32_t(entry.payload.size())});
        if (QByteArray(entry.id) == audioId)
            audio += entry.payload;
        movi += riffChunk(entry.id, entry.payload);
    }
    const QByteArray videoHeader = words({tag("vids"), tag("DIB "), 0, 0, 0, 1, 25, 0, uint32_t(frames), 0,
                                          0xffffffffu, 0, 0, 0});
    const QByteArray videoFormat = words({40, 4, 2}) + QByteArray("\x01\x00\x18\x00", 4) + words({0, 24, 0, 0, 0, 0});
    const QByteArray audioHeader = words({tag("auds"), 0, 0, 0, 0, 1, 8000, 0, uint32_t(audio.size()), 0,
                                          0xffffffffu, 1, 0, 0});
    const QByteArray audioFormat = QByteArray("\x01\x00\x01\x00", 4) + words({8000, 8000})
        + QByteArray("\x01\x00\x08\x00\x00\x00", 6);
    const QByteArray mainHeader = words({40000, 0, 0, 0x10, uint32_t(frames), 0, 2, 0, 4, 2, 0, 0, 0, 0});
    const QByteArray videoList = riffList("strl", riffChunk("strh", videoHeader) + riffChunk("strf", videoFormat));
    const QByteArray audioList = riffList("strl", riffChunk("strh", audioHeader) + riffChunk("strf", audioFormat));
    const QByteArray header = riffList("hdrl", riffChunk("avih", mainHeader)
                                                   + (videoFirst ? videoList + audioList : audioList + videoList));
    const QByteArray bytes = riffChunk("RIFF", "AVI " + header + riffList("movi", movi) + riffChunk("idx1", index));
    return writeFile(path, bytes) ? audio : QByteArray();
}

} // namespace

// Frames that follow each other are moved in one copy, pad bytes and all;
// a JUNK chunk or an audio chunk ends the run. The output must still hold
// each frame where its index says, with its flag, and the WAV the audio.
// Five thousand groups take the chunk lists past what stays in memory.
TEST(AviChunkCopy, RunsOfChunksKeepEveryFrameInPlace)
{
    test::ScratchDir dir;
    const QString source = dir.file("runs.avi");
    const QString video = dir.file("video.avi");
    const QString audio = dir.file("audio.wav");
    for (const int groups : {7, 5000}) {
        SCOPED_TRACE(groups);
        const QByteArray sound = makeRunSource(source, groups);
        ASSERT_FALSE(sound.isEmpty());
        EXPECT_TRUE(splitHere(source, {video, audio}));
        const QByteArray packets = packetList(video, "v:0");
        EXPECT_EQ(packets.count('\n'), 2 * groups);
        EXPECT_EQ(packets, packetList(source, "v:0"));
        EXPECT_TRUE(fileBytes(audio).mid(46) == sound);
        // Our own reading of the output agrees with libavformat's: every
        // frame is indexed (the copy path takes it again).
        EXPECT_TRUE(splitHere(video, {dir.file("again.avi"), {}}));
        EXPECT_EQ(packetList(dir.file("again.avi"), "v:0"), packets);
    }
}

namespace {

struct BlockCase {
    const char* name;
    int groups;
    int frameBytes;
    bool videoFirst;
};

// Few chunks; more than a gathered write takes, in a source several read
// windows long, chunks straddling where a window ends; chunk headers
// renamed in the output (stream "01dc" becomes "00dc"), odd frames with
// them, more renamed headers than their buffer holds.
const BlockCase kBlockCases[] = {
    {"few chunks", 7, 0, true},
    {"several read windows", 5000, 1000, true},
    {"video the second stream", 5000, 0, false},
};

// The two outputs of splitting `source` with its chunks read as `reads` says,
// found from the index or, with `walk`, by walking them.
std::pair<QByteArray, QByteArray> splitReading(const QString& source, AviStreamCopy::ChunkReads reads,
                                               const QString& folder, bool walk = false)
{
    AviStreamCopy copy(source);
    copy.setChunkReads(reads);
    if (walk)
        copy.distrustIndexes();
    const SplitTargets targets{folder + "/video.avi", folder + "/audio.wav"};
    EXPECT_TRUE(SplitAvi(copy, targets, [](int64_t, int64_t) { return true; }));
    EXPECT_TRUE(copy.copiesChunks());
    std::pair<QByteArray, QByteArray> outputs{fileBytes(targets.video), fileBytes(targets.audio)};
    QFile::remove(targets.video);
    QFile::remove(targets.audio);
    return outputs;
}

} // namespace

// Reading the source in blocks and gathering each output's pieces into few
// writes gives the very files that moving each run of chunks gives, and
// chunks found by a walk the very files of chunks planned from the index.
TEST(AviChunkCopy, BlockReadsWriteTheSameBytesAsChunkCopies)
{
    test::ScratchDir dir;
    const QString source = dir.file("runs.avi");
    for (const BlockCase& kind : kBlockCases) {
        SCOPED_TRACE(kind.name);
        const QByteArray sound = makeRunSource(source, kind.groups, kind.frameBytes, kind.videoFirst);
        ASSERT_FALSE(sound.isEmpty());
        const auto [chunkVideo, chunkAudio] = splitReading(source, AviStreamCopy::ChunkReads::Ranges, dir.path());
        const auto [blockVideo, blockAudio] = splitReading(source, AviStreamCopy::ChunkReads::Blocks, dir.path());
        const auto [walkVideo, walkAudio] = splitReading(source, AviStreamCopy::ChunkReads::Blocks, dir.path(), true);
        EXPECT_TRUE(blockVideo == chunkVideo);
        EXPECT_TRUE(blockAudio == chunkAudio);
        EXPECT_TRUE(walkVideo == blockVideo);
        EXPECT_TRUE(walkAudio == blockAudio);
        EXPECT_TRUE(blockAudio.mid(46) == sound);
        ASSERT_TRUE(writeFile(dir.file("blocks.avi"), blockVideo));
        EXPECT_EQ(packetList(dir.file("blocks.avi"), "v:0"), packetList(source, "v:0"));
    }
}

namespace {

// Every chunk of a list as "offset size id key", one per line.
QByteArray describe(const AviChunkList& list)
{
    QByteArray text;
    AviChunkList::Cursor cursor(list);
    for (size_t i = 0; i < list.size(); ++i) {
        const AviChunkRef chunk = cursor[i];
        text += QByteArray::number(qlonglong(chunk.offset)) + ' ' + QByteArray::number(chunk.size) + ' '
            + QByteArray::number(chunk.id) + ' ' + QByteArray::number(int(chunk.key)) + '\n';
    }
    return text;
}

} // namespace

// What the indexes give (idx1 in a plain file, with the video second; the
// OpenDML super and standard indexes in a file of parts) is what the walk
// over every chunk finds; a file without an index is left to the walk.
TEST(AviChunkCopy, IndexesPlanTheChunksTheWalkFinds)
{
    test::ScratchDir dir;
    const QString plain = makePcmSource(dir.file("plain.avi"));
    ASSERT_FALSE(plain.isEmpty());
    for (const SourceCase& kind : kSources) {
        SCOPED_TRACE(kind.name);
        const QString source = kind.make(dir.path(), plain);
        ASSERT_FALSE(source.isEmpty());
        QFile input(source);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const std::vector<AviStreamInfo> streams = ReadAviStreams(input, source);
        const int video = FirstAviStream(streams, "vids");
        const int audio = FirstAviStream(streams, "auds");
        const std::optional<AviChunkMap> planned = PlanAviChunks(input, source, streams, video, audio);
        const std::optional<AviChunkMap> walked = MapAviChunks(input, source, video, audio);
        ASSERT_TRUE(walked);
        ASSERT_EQ(planned.has_value(), kind.copiesChunks);
        if (!planned)
            continue;
        EXPECT_TRUE(planned->copyable && planned->fromIndexes);
        EXPECT_GT(planned->video.size(), 0u);
        EXPECT_EQ(describe(planned->video), describe(walked->video));
        EXPECT_EQ(describe(planned->audio), describe(walked->audio));
        EXPECT_EQ(planned->audioBytes, walked->audioBytes);
        EXPECT_TRUE(planned->mainHeader == walked->mainHeader);
    }
}

namespace {

// Damage three quarters into a source several read windows long, which only
// the copy meets: `damage` changes the bytes of the file.
struct DamageCase {
    const char* name;
    void (*damage)(QByteArray& bytes);
    const char* error;   // null: the split succeeds, as from a walk
};

qsizetype threeQuartersIn(const QByteArray& bytes, const char* id)
{
    return bytes.indexOf(id, bytes.indexOf("movi") + 3 * (bytes.indexOf("idx1") - bytes.indexOf("movi")) / 4);
}

const DamageCase kDamage[] = {
    {"a chunk between frames runs past its list",
     [](QByteArray& bytes) { qToLittleEndian<uint32_t>(0x7ffffff0, bytes.data() + threeQuartersIn(bytes, "JUNK") + 4); },
     ": the file is truncated or damaged"},
    {"a frame's header runs past its list, its index entry does not",
     [](QByteArray& bytes) { qToLittleEndian<uint32_t>(0x7ffffff0, bytes.data() + threeQuartersIn(bytes, "00dc") + 4); },
     ": the file is truncated or damaged"},
    {"an audio chunk's index entry is shorter than the chunk",
     [](QByteArray& bytes) {
         // Entries: id, flags, offset, size. Shorter, so the entries stay in order.
         const qsizetype index = bytes.indexOf("01wb", bytes.indexOf("idx1") + 3 * (bytes.size() - bytes.indexOf("idx1")) / 4);
         qToLittleEndian<uint32_t>(u32(bytes, int(index + 12)) - 2, bytes.data() + index + 12);
     },
     nullptr},
};

} // namespace

// A fault the copy finds partway through leaves the outputs that were there
// as they were and no file of its own; an index that lies about a chunk
// the walk does not need starts the run again over the walk, which copies
// the file as it does the undamaged one.
TEST(AviChunkCopy, DamagePastTheFirstWindowLeavesNoOutput)
{
    test::ScratchDir dir;
    const QString source = dir.file("runs.avi");
    ASSERT_FALSE(makeRunSource(source, 5000, 1000).isEmpty());
    const QByteArray original = fileBytes(source);
    const auto [cleanVideo, cleanAudio] = splitReading(source, AviStreamCopy::ChunkReads::Chosen, dir.path());
    const QString out = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const SplitTargets targets{out + "/v.avi", out + "/a.wav"};
    for (const DamageCase& kind : kDamage) {
        SCOPED_TRACE(kind.name);
        QByteArray bytes = original;
        kind.damage(bytes);
        ASSERT_TRUE(bytes != original);
        ASSERT_TRUE(writeFile(source, bytes));
        ASSERT_TRUE(writeFile(targets.video, "keep") && writeFile(targets.audio, "keep"));
        AviStreamCopy copy(source);
        int64_t reached = 0;
        bool startedAgain = false;
        try {
            EXPECT_TRUE(SplitAvi(copy, targets, [&](int64_t done, int64_t) {
                startedAgain = startedAgain || done < reached;
                reached = done;
                return true;
            }));
            EXPECT_FALSE(kind.error);
            EXPECT_TRUE(startedAgain);
            EXPECT_TRUE(fileBytes(targets.video) == cleanVideo);
            EXPECT_TRUE(fileBytes(targets.audio) == cleanAudio);
        } catch (const KelvaraError& error) {
            ASSERT_TRUE(kind.error) << error.message().toStdString();
            EXPECT_EQ(error.message(), source + QLatin1String(kind.error));
            EXPECT_GT(reached, 0);   // found by the copy, not before it
            EXPECT_EQ(fileBytes(targets.video), "keep");
            EXPECT_EQ(fileBytes(targets.audio), "keep");
        }
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "v.avi"}));
    }
}

TEST(AviChunkList, KeepsAndUpdatesChunksPastTheMemoryBlock)
{
    AviChunkList list;
    const size_t count = 3 * AviChunkList::kBlockChunks + 5;
    for (size_t i = 0; i < count; ++i)
        list.push_back({int64_t(i) * 100, uint32_t(i), uint32_t(i * 7), false});
    list.update([](AviChunkRef& chunk) { chunk.key = chunk.size % 3 == 0; });
    AviChunkList moved = std::move(list);
    ASSERT_EQ(moved.size(), count);
    AviChunkList::Cursor cursor(moved);
    // In order, then jumping back and forth across blocks and into the tail.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    for (const size_t i : {count - 1, size_t(0), AviChunkList::kBlockChunks, count - 6, size_t(1)})
        order.push_back(i);
    for (const size_t i : order) {
        const AviChunkRef chunk = cursor[i];
        EXPECT_EQ(chunk.offset, int64_t(i) * 100);
        EXPECT_EQ(chunk.size, uint32_t(i));
        EXPECT_EQ(chunk.id, uint32_t(i * 7));
        EXPECT_EQ(chunk.key, i % 3 == 0);
    }
}

// A copy past the part limit: RIFF "AVIX" parts, each with its standard
// index, found by the super index; idx1 for the first part; and every reader
// that checks (ffmpeg decoding it all) content.
TEST(AviChunkCopy, LargeOutputIsCutIntoOpenDmlParts)
{
    test::ScratchDir dir;
    const QString source = makePcmSource(dir.file("source.avi"));
    ASSERT_FALSE(source.isEmpty());
    const QString video = dir.file("parts.avi");
    rewriteVideo(source, video, 100 << 10);

    const QByteArray bytes = fileBytes(video);
    EXPECT_EQ(packetList(video, "v:0"), packetList(source, "v:0"));
    EXPECT_EQ(videoStreamFacts(video), videoStreamFacts(source));
    // RIFF parts one after another to the end of the file, each within the limit.
    QByteArrayList types;
    qsizetype part = 0;
    while (part + 12 <= bytes.size() && bytes.mid(part, 4) == "RIFF") {
        types << bytes.mid(part + 8, 4);
        EXPECT_LE(u32(bytes, int(part + 4)) + 8, 100u << 10);
        part += 8 + u32(bytes, int(part + 4));
    }
    EXPECT_EQ(part, bytes.size());
    ASSERT_GE(types.size(), 3);
    EXPECT_EQ(types.first(), "AVI ");
    EXPECT_EQ(types.count("AVIX"), types.size() - 1);
    EXPECT_EQ(bytes.count("ix00"), types.size());
    EXPECT_EQ(bytes.count("idx1"), 1);
    EXPECT_TRUE(bytes.contains("indx") && bytes.contains("dmlh"));
    const test::ToolResult decode = test::runTool("ffmpeg", {"-v", "error", "-i", video, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_TRUE(decode.output.isEmpty()) << decode.output.toStdString();
}

// A file of OpenDML parts cut short keeps every chunk it holds whole: cut
// inside its last part (whose standard index went with the cut, so the
// chunks are walked and copied packet by packet) or with its last part
// claiming more than is there (every index whole, so the chunks are planned
// from them and proved as the copy reads them).
TEST(AviChunkCopy, FileOfPartsCutShortKeepsItsWholeChunks)
{
    test::ScratchDir dir;
    const QString plain = makePcmSource(dir.file("plain.avi"));
    ASSERT_FALSE(plain.isEmpty());
    const QString whole = dir.file("parts.avi");
    rewriteVideo(plain, whole, 64 << 10);
    const QByteArray bytes = fileBytes(whole);
    const qsizetype lastPart = bytes.lastIndexOf("RIFF");
    ASSERT_GT(lastPart, 0);
    const std::vector<Packet> frames = packets(whole, "v:0");
    const struct {
        const char* name;
        QByteArray bytes;
        bool copiesChunks;
    } cases[] = {
        {"cut inside the last part", bytes.left(lastPart + (bytes.size() - lastPart) / 2), false},
        {"the last part claims more",
         [&] {
             QByteArray longer = bytes;
             qToLittleEndian<uint32_t>(u32(bytes, int(lastPart + 4)) + 4096, longer.data() + lastPart + 4);
             return longer;
         }(),
         true},
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.name);
        const QString source = dir.file("cut.avi");
        ASSERT_TRUE(writeFile(source, kind.bytes));
        const QString video = dir.file("video.avi");
        AviStreamCopy copy(source);
        ASSERT_TRUE(SplitAvi(copy, {video, {}}, [](int64_t, int64_t) { return true; }));
        EXPECT_EQ(copy.copiesChunks(), kind.copiesChunks);
        const std::vector<Packet> kept = packetsEndingBy(frames, kind.bytes.size());
        EXPECT_EQ(kept.size() == frames.size(), kind.copiesChunks);   // the cut takes frames, the claim none
        EXPECT_EQ(contentOf(packets(video, "v:0")), contentOf(kept));
        EXPECT_EQ(SplitWarning(copy), cutOffWarning(source, framesUpTo(kept) * 40));
        QFile::remove(video);
    }
}

namespace {

struct CopyCase {
    const char* name;
    const char* sourceFolder;   // null: the scratch folder
    qint64 sourceBytes;
    qint64 askFor;
    const char* error;          // null: the copy succeeds
};

const CopyCase kCopies[] = {
    {"one file system", nullptr, 3 << 20, 3 << 20, nullptr},
    {"from another file system", "/dev/shm", 3 << 20, 3 << 20, nullptr},
    {"source ends early", nullptr, 1000, 2000, "in.bin: the file is truncated or damaged"},
    {"source ends early, another file system", "/dev/shm", 1000, 2000, "in.bin: the file is truncated or damaged"},
};

// Each case range by range and in blocks, where the short ranges are held
// back until the flush.
std::vector<std::pair<CopyCase, RangeCopier::Mode>> copyModes()
{
    std::vector<std::pair<CopyCase, RangeCopier::Mode>> all;
    for (const CopyCase& kind : kCopies)
        for (const RangeCopier::Mode mode : {RangeCopier::Mode::Ranges, RangeCopier::Mode::Blocks})
            all.emplace_back(kind, mode);
    return all;
}

const std::vector<std::pair<CopyCase, RangeCopier::Mode>> kCopyModes = copyModes();

} // namespace

TEST(RangeCopier, MovesRangesWhereverTheFilesAreAndNamesAShortSource)
{
    for (const auto& [kind, mode] : kCopyModes) {
        SCOPED_TRACE(kind.name);
        SCOPED_TRACE(mode == RangeCopier::Mode::Blocks ? "in blocks" : "range by range");
        test::ScratchDir dir;
        if (kind.sourceFolder && !QFileInfo(QLatin1String(kind.sourceFolder)).isWritable())
            continue;   // no second file system here
        QTemporaryDir elsewhere(QString::fromLatin1(kind.sourceFolder ? kind.sourceFolder : "") + "/kelvara-XXXXXX");
        const QString in = (kind.sourceFolder ? elsewhere.path() : dir.path()) + "/in.bin";
        QByteArray bytes(int(kind.sourceBytes), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + i / 4096);
        ASSERT_TRUE(writeFile(in, bytes));
        QFile input(in);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        QFile output(dir.file("out.bin"));
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));

        RangeCopier copier(input.handle(), in, mode);
        try {
            copier.copy(0, output.handle(), output.fileName(), 10, kind.askFor - 10);   // all but the head, moved
            copier.copy(kind.askFor - 10, output.handle(), output.fileName(), 0, 10);  // the head, last
            copier.flush();
            output.close();
            EXPECT_FALSE(kind.error);
            const QByteArray copied = fileBytes(dir.file("out.bin"));
            EXPECT_TRUE(copied == bytes.right(10) + bytes.left(bytes.size() - 10));
        } catch (const KelvaraError& error) {
            ASSERT_TRUE(kind.error) << error.message().toStdString();
            EXPECT_TRUE(error.message().endsWith(QLatin1String(kind.error))) << error.message().toStdString();
            EXPECT_TRUE(error.message().startsWith(in)) << error.message().toStdString();
        }
    }
}
