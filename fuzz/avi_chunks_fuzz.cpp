// The splitter's RIFF walk (stream headers, format blocks, data chunk sizes,
// files cut short, data lists of the wrong size), its plan from the file's
// indexes (idx1, OpenDML super and standard indexes) and the proof of that
// plan against the chunks, over untrusted bytes.
#include "platform/error.h"
#include "platform/media/remux/avi_chunks.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString path = QStringLiteral("fuzz.avi");
    try {
        const std::vector<AviStreamInfo> streams = ReadAviStreams(buffer, path);
        MeasureAviStreams(buffer, path, int(streams.size()));
        const int video = FirstAviStream(streams, "vids");
        const int audio = FirstAviStream(streams, "auds");
        MapAviChunks(buffer, path, video, audio);
        if (video < 0)
            return 0;
        if (const std::optional<AviChunkMap> planned = PlanAviChunks(buffer, path, streams, video, audio)) {
            AviChunkCheck check(buffer, path, *planned, video, audio);
            check.finish();
        }
    } catch (const KelvaraError&) {
        // Refusing damaged input with a message is the expected outcome.
    }
    return 0;
}
