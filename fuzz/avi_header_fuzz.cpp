// The AVI header walk that reads a video stream's frame count from untrusted bytes.
#include "platform/media/avi_header.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AviVideoFrameCountFromHeader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
