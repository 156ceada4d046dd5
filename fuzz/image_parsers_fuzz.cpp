// Feeds arbitrary bytes to the bitmap reader and the JPEG 2000 box walker:
// they must raise KelvaraError or succeed, never crash or over-allocate.
#include "platform/error.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/jp2_resolution.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        BmpCodec::decode(data, qint64(size), QStringLiteral("fuzz.bmp"));
    } catch (const KelvaraError&) {
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage picture(1, 1, QImage::Format_RGB888);
    Jp2Resolution::apply(bytes, picture);
    Jp2Resolution::apply(Jp2Resolution::insert(bytes, 300), picture);
    return 0;
}
