#pragma once
// Process-wide allocator settings for a program that allocates and frees
// buffers of a whole video frame (megabytes each) many times a second.

// By default the C library maps each such buffer freshly and unmaps it when
// it is freed, so every frame pays a page fault per 4 KB it touches, which
// costs as much as the pixel work itself. This keeps buffers up to 32 MB (a
// 4K frame) in the heap and lets up to 128 MB of freed heap wait for reuse.
// Called once, first thing in main().
void KeepFrameBuffersInHeap();
