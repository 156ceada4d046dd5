#include "platform/frame_memory.h"

#include <malloc.h>

void KeepFrameBuffersInHeap()
{
    // Setting the mapping threshold switches off the library's own
    // adjustment, so the trim threshold must be set with it.
    constexpr int kLargestHeapBuffer = 32 << 20;
    constexpr int kFreeHeapKept = 128 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBuffer);
    mallopt(M_TRIM_THRESHOLD, kFreeHeapKept);
}
