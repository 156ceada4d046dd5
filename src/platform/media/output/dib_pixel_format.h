#pragma once
// The one conversion point from DIB frames (dib_frame.h) to FFmpeg's pixel
// formats. Inside the media layer only (it names FFmpeg types).
#include "platform/media/ffmpeg_raii.h"

// How FFmpeg names the pixels of a DIB of `bits` bits per pixel: PAL8 for 8
// bits or fewer (1- and 4-bit rows are expanded to one index per byte first),
// BGR24 for 24, and BGR0 for 32: blue, green, red and a fourth byte that is
// padding, not alpha, so an encoder is never asked to keep an alpha plane.
inline AVPixelFormat DibPixelFormat(int bits)
{
    switch (bits) {
    case 24: return AV_PIX_FMT_BGR24;
    case 32: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_PAL8;
    }
}
