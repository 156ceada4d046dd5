#pragma once
// What ffprobe reads in a recorded file: its streams, and whether every
// packet decodes. Independent of the recorder's own code.
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fixtures {

struct ProbedStream {
    QString type;        // "video", "audio"
    QString codec;       // "mjpeg", "pcm_s16le"
    QString frameRate;   // r_frame_rate, "10/1"
    int frames = 0;      // packets read
    double seconds = 0;  // the stream's duration
};

inline std::vector<ProbedStream> probeStreams(const QString& path)
{
    const test::ToolResult result = test::runTool(
        QStringLiteral("ffprobe"), {"-v", "error", "-count_packets", "-show_streams", "-of", "json", path});
    std::vector<ProbedStream> streams;
    const QJsonArray list = QJsonDocument::fromJson(result.output).object().value("streams").toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject stream = value.toObject();
        streams.push_back({stream.value("codec_type").toString(), stream.value("codec_name").toString(),
                           stream.value("r_frame_rate").toString(),
                           stream.value("nb_read_packets").toString().toInt(),
                           stream.value("duration").toString().toDouble()});
    }
    return streams;
}

// Whether the ffmpeg tool decodes the whole file without a complaint.
inline bool decodesCleanly(const QString& path)
{
    const test::ToolResult result =
        test::runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
    return result.exitCode == 0 && result.output.trimmed().isEmpty();
}

} // namespace fixtures
