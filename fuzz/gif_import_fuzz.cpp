// Feeds arbitrary bytes to the GIF import reader: it must return frames and an
// error text, never crash or allocate from sizes it has not checked.
#include "gif/gif_import.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    DecodeGif(bytes, QStringLiteral("fuzz.gif"), [](GifImportFrame frame) { (void)frame.picture.constBits(); });
    return 0;
}
