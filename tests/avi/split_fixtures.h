#pragma once
// Sources for the AVI splitter's tests, made with the ffmpeg tool at test
// time, and independent views of what a file holds (ffprobe's packet list
// with checksums, ffmpeg's raw audio packets).
#include "test_support.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <limits>
#include <vector>

namespace split_fixtures {

// A testsrc2 picture and a 440 Hz stereo sine; `codecs` picks the streams
// ("-an" or "-vn" leave one out).
inline QString makeSource(const QString& path, const QStringList& codecs, const QString& seconds = "10",
                          int framesPerSecond = 25)
{
    const QStringList arguments = QStringList{"-f", "lavfi", "-i",
                                              QStringLiteral("testsrc2=s=160x120:r=%1").arg(framesPerSecond),
                                              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                                              "-ac", "2", "-t", seconds}
        + codecs + QStringList{path};
    return test::runFfmpeg(arguments) ? path : QString();
}

inline QString makePcmSource(const QString& path)
{
    return makeSource(path, {"-c:v", "mpeg4", "-c:a", "pcm_s16le"});
}

// One line per packet of the stream: size, flags and an MD5 of the data.
inline QByteArray packetList(const QString& path, const QString& stream)
{
    return test::runTool(QStringLiteral("ffprobe"),
                         {"-v", "error", "-select_streams", stream, "-show_packets", "-show_data_hash", "md5",
                          "-show_entries", "packet=size,flags,data_hash", "-of", "csv", path})
        .output;
}

// The codec tag, frame rate and frame count of the first video stream.
inline QByteArray videoStreamFacts(const QString& path)
{
    return test::runTool(QStringLiteral("ffprobe"),
                         {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                          "stream=codec_name,codec_tag_string,r_frame_rate,avg_frame_rate,nb_frames,nb_read_packets",
                          "-of", "csv", path})
        .output;
}

// The audio packets of `path` as the file stores them, one after another.
inline QByteArray audioPackets(const QString& path)
{
    test::ScratchDir dir;
    const QString raw = dir.file(QStringLiteral("audio.raw"));
    if (!test::runFfmpeg({"-i", path, "-map", "0:a:0", "-c", "copy", "-f", "data", raw}))
        return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline uint32_t u32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar*>(bytes.constData() + offset));
}

// A good file made to lie: its index dropped (the RIFF size follows) and its
// first data chunk claiming far more bytes than the file holds. It opens;
// only a walk over the chunks finds the lie.
inline void makeFirstChunkLie(QByteArray& bytes)
{
    bytes.truncate(bytes.indexOf("idx1"));
    qToLittleEndian<uint32_t>(uint32_t(bytes.size() - 8), bytes.data() + 4);
    qToLittleEndian<uint32_t>(0x7ffffff0, bytes.data() + bytes.indexOf("movi") + 8);
}

// One packet as ffprobe reads it. An AVI packet's position is where its
// chunk's payload starts; its dts counts frames, empty chunks included
// (which ffprobe gives no packet).
struct Packet {
    qint64 dts = 0;
    qint64 size = 0;
    qint64 pos = 0;
    QByteArray hash;   // MD5 of the data
};

inline std::vector<Packet> packets(const QString& path, const QString& stream)
{
    const QByteArray listed = test::runTool(QStringLiteral("ffprobe"),
                                            {"-v", "error", "-select_streams", stream, "-show_packets",
                                             "-show_data_hash", "md5", "-show_entries",
                                             "packet=dts,size,pos,data_hash", "-of", "csv", path})
                                  .output;
    std::vector<Packet> all;
    for (const QByteArray& line : listed.split('\n')) {
        const QList<QByteArray> fields = line.split(',');   // packet,dts,size,pos,hash
        if (fields.size() == 5)
            all.push_back({fields[1].toLongLong(), fields[2].toLongLong(), fields[3].toLongLong(), fields[4]});
    }
    return all;
}

// Those of `all` whose payload ends by `end`: what a file cut at `end`
// holds whole.
inline std::vector<Packet> packetsEndingBy(const std::vector<Packet>& all,
                                           qint64 end = std::numeric_limits<qint64>::max())
{
    std::vector<Packet> kept;
    for (const Packet& packet : all)
        if (packet.pos + packet.size <= end)
            kept.push_back(packet);
    return kept;
}

// "size,md5" lines: the content, whatever the positions.
inline QByteArray contentOf(const std::vector<Packet>& packets)
{
    QByteArray text;
    for (const Packet& packet : packets)
        text += QByteArray::number(packet.size) + ',' + packet.hash + '\n';
    return text;
}

// The frames of a video stream whose last packet is `packets.back()`.
inline int64_t framesUpTo(const std::vector<Packet>& packets)
{
    return packets.empty() ? 0 : packets.back().dts + 1;
}

// Where the chunk of the top level of the first RIFF part with id or list
// type `name` ("movi", "idx1") starts, -1 when there is none; walked here,
// apart from the code under test.
inline qsizetype topLevelChunk(const QByteArray& bytes, const char* name)
{
    for (qsizetype offset = 12; offset + 12 <= bytes.size();) {
        const uint32_t size = u32(bytes, int(offset + 4));
        if (bytes.mid(offset, 4) == name || (bytes.mid(offset, 4) == "LIST" && bytes.mid(offset + 8, 4) == name))
            return offset;
        offset += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}

// The chunks of the first "movi" list as (offset of the header, id, size).
struct DataChunk {
    qsizetype offset;
    QByteArray id;
    uint32_t size;
};

inline std::vector<DataChunk> dataChunks(const QByteArray& bytes)
{
    std::vector<DataChunk> chunks;
    const qsizetype movi = topLevelChunk(bytes, "movi");
    if (movi < 0)
        return chunks;
    const qsizetype end = movi + 8 + u32(bytes, int(movi + 4));
    for (qsizetype offset = movi + 12; offset + 8 <= end && offset + 8 <= bytes.size();) {
        const uint32_t size = u32(bytes, int(offset + 4));
        chunks.push_back({offset, bytes.mid(offset, 4), size});
        offset += 8 + qsizetype(size) + (size & 1);
    }
    return chunks;
}

// The first chunk of kind `kind` ("dc", "wb") at or after `percent` % of the
// data list's chunks.
inline DataChunk chunkAfter(const QByteArray& bytes, const char* kind, int percent)
{
    const std::vector<DataChunk> chunks = dataChunks(bytes);
    for (size_t i = chunks.size() * size_t(percent) / 100; i < chunks.size(); ++i)
        if (chunks[i].id.endsWith(kind))
            return chunks[i];
    return {};
}

// A recording whose writer was stopped: cut inside a video frame about 60 %
// in, as a file cut short by a full disk or a copy that broke off.
inline void cutInsideAFrame(QByteArray& bytes)
{
    const DataChunk frame = chunkAfter(bytes, "dc", 60);
    bytes.truncate(frame.offset + 8 + frame.size / 2);
}

// The warning a split of `source` cut short gives, the video it holds
// whole ending after `milliseconds` (under a minute).
inline QString cutOffWarning(const QString& source, int64_t milliseconds)
{
    return source + QStringLiteral(": the file is cut off at ")
        + QString::asprintf("00:00:%02d.%03d", int(milliseconds / 1000), int(milliseconds % 1000))
        + QStringLiteral("; only what comes before was split");
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace split_fixtures
