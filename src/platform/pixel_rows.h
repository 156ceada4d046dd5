#pragma once
// Row conversions between the byte orders of three-byte pixels, shared by the
// bitmap reader and writer and the video writer's frame packing.
#include <QtGlobal>

// Copies `width` three-byte pixels from `in` to `out`, reversing the bytes of
// each (R,G,B to B,G,R and back). The rows must not overlap.
void ReverseRgbRow(const uchar* in, int width, uchar* out);
