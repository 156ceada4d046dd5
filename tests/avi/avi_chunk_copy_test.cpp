// The splitter's chunk-by-chunk copy: sources it takes as stored (a plain
// file, a file whose video is not the first stream, a file of OpenDML parts)
// and sources it leaves to the packet copy (no index), each giving the same
// packets as the source; the OpenDML layout of a large output, made here
// with small parts; and the byte mover under it, within one file system,
// across two, and from a source that ends early.
#include "avi/avi_split.h"
#include "platform/error.h"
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

} // namespace

TEST(RangeCopier, MovesRangesWhereverTheFilesAreAndNamesAShortSource)
{
    for (const CopyCase& kind : kCopies) {
        SCOPED_TRACE(kind.name);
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

        RangeCopier copier(input.handle(), in);
        try {
            copier.copy(0, output.handle(), output.fileName(), 10, kind.askFor - 10);   // all but the head, moved
            copier.copy(kind.askFor - 10, output.handle(), output.fileName(), 0, 10);  // the head, last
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
