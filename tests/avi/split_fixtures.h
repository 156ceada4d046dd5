#pragma once
// Sources for the AVI splitter's tests, made with the ffmpeg tool at test
// time, and independent views of what a file holds (ffprobe's packet list
// with checksums, ffmpeg's raw audio packets).
#include "test_support.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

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

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace split_fixtures
