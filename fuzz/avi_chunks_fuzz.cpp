// The splitter's RIFF walk (stream headers, format blocks, data chunk sizes)
// over untrusted bytes.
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
    } catch (const KelvaraError&) {
        // Refusing damaged input with a message is the expected outcome.
    }
    return 0;
}
