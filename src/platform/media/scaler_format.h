#pragma once
// The pixel format to hand the scaler for a decoded picture. JPEG-based
// codecs (MJPEG AVI files, most webcams) decode into the full-range "J"
// formats, which the scaler accepts only with a warning printed on standard
// error for every context it builds; their plain twins describe the same
// planes, and the full range is passed to the scaler on its own.
extern "C" {
#include <libavutil/pixfmt.h>
}

inline AVPixelFormat ScalerInputFormat(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}
