// The splitter's RIFF walk (stream headers, format blocks, data chunk sizes)
// and its plan from the file's indexes (idx1, OpenDML super and standard
// indexes) over untrusted bytes.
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
    try {
        const std::vector<AviStreamInfo> streams = ReadAviStreams(buffer, QStringLiteral("fuzz.avi"));
        MeasureAviStreams(buffer, QStringLiteral("fuzz.avi"), int(streams.size()));
        const int video = FirstAviStream(streams, "vids");
        if (video >= 0)
            PlanAviChunks(buffer, QStringLiteral("fuzz.avi"), streams, video, FirstAviStream(streams, "auds"));
    } catch (const KelvaraError&) {
        // Refusing damaged input with a message is the expected outcome.
    }
    return 0;
}
