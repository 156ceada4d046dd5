#pragma once
// Reading written AVI files back for the writer's tests: ffprobe for what an
// independent reader sees, ffmpeg for decoded pixels, and the raw header
// fields that readers normalise away (dwScale/dwRate, biHeight, colour table).
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <vector>

namespace avitest {

// ffprobe's view of the first video stream, with nb_read_packets counted.
inline QJsonObject probeStream(const QString& path)
{
    const test::ToolResult result = test::runTool(
        "ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_streams", "-of", "json", path});
    const QJsonArray streams = QJsonDocument::fromJson(result.output).object().value("streams").toArray();
    return streams.isEmpty() ? QJsonObject{} : streams.first().toObject();
}

// "K" or "_" per packet: which packets the index marks as key frames.
inline QString keyFrameFlags(const QString& path)
{
    const test::ToolResult result = test::runTool(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of", "csv=p=0", path});
    QString flags;
    for (const QByteArray& line : result.output.split('\n'))
        if (!line.isEmpty())
            flags += line.startsWith('K') ? 'K' : '_';
    return flags;
}

// Every frame decoded by ffmpeg as RGB pictures of width × height.
inline std::vector<QImage> decodeFrames(const QString& path, int width, int height)
{
    const QString raw = path + ".rgb";
    std::vector<QImage> frames;
    if (!test::runFfmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}))
        return frames;
    QFile file(raw);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.remove();
    const int frameBytes = width * height * 3;
    for (int offset = 0; offset + frameBytes <= bytes.size(); offset += frameBytes) {
        QImage frame(reinterpret_cast<const uchar*>(bytes.constData()) + offset, width, height, width * 3,
                     QImage::Format_RGB888);
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

// The fields of the first stream's strh and strf chunks.
struct RawHeader {
    bool found = false;
    QByteArray handler;
    quint32 scale = 0, rate = 0, quality = 0;
    qint32 biHeight = 0;
    quint16 biBitCount = 0;
    QByteArray biCompression;
    quint32 biClrUsed = 0;
    std::vector<quint32> colorTable;   // 0x00RRGGBB
};

inline RawHeader readRawHeader(const QString& path)
{
    RawHeader header;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return header;
    const QByteArray head = file.read(16384);
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(head.constData() + at); };
    const int strh = head.indexOf("strh");
    const int strf = head.indexOf("strf");
    if (strh < 0 || strf < 0 || head.mid(strh + 8, 4) != "vids")
        return header;
    header.found = true;
    header.handler = head.mid(strh + 12, 4);
    header.scale = u32(strh + 28);
    header.rate = u32(strh + 32);
    header.quality = u32(strh + 48);
    const int bih = strf + 8;
    header.biHeight = qint32(u32(bih + 8));
    header.biBitCount = qFromLittleEndian<quint16>(head.constData() + bih + 14);
    header.biCompression = head.mid(bih + 16, 4);
    header.biClrUsed = u32(bih + 32);
    const quint32 strfSize = u32(strf + 4);
    for (quint32 at = 40; at + 4 <= strfSize && header.colorTable.size() < header.biClrUsed; at += 4)
        header.colorTable.push_back(u32(bih + int(at)) & 0xffffff);
    return header;
}

} // namespace avitest
