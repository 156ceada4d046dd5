#pragma once
// Row conversions between pixel byte orders, shared by the bitmap reader and
// writer and the video writer's frame packing.
#include <QRgb>
#include <QtGlobal>

// Copies `width` three-byte pixels from `in` to `out`, reversing the bytes of
// each (R,G,B to B,G,R and back). The rows must not overlap.
void ReverseRgbRow(const uchar* in, int width, uchar* out);

// Copies `width` QRgb pixels from `in` to `out` as three bytes each, blue,
// green, red, leaving out the alpha byte. The rows must not overlap.
void PackBgrRow(const QRgb* in, int width, uchar* out);

// Copies `width` three-byte pixels red, green, blue from `in` to `out` as
// four bytes each, blue, green, red, 255. The rows must not overlap.
void RgbToBgraRow(const uchar* in, int width, uchar* out);
