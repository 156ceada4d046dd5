#pragma once
// The scaler for decoded pictures, shared by the file decoder and the camera.
//
// JPEG-based codecs (MJPEG AVI files, most webcams) decode into the
// full-range "J" formats, which the scaler accepts only with a warning for
// every context it builds, and whose range it then guesses; their plain twins
// describe the same planes, and the full range is passed to the scaler on its
// own. The same holds for a destination an encoder wants in full range.
#include "platform/media/ffmpeg_raii.h"

extern "C" {
#include <libavutil/frame.h>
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

// What the scaler writes: size, format and, for YUV, whether the values use
// the full 0-255 range (a "J" format is full range by itself).
struct ScalerTarget {
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool fullRange = false;
};

// Makes `context` (kept between pictures: rebuilt only when the sizes or
// formats change) convert `frame`'s pictures into `target`, with the
// frame's own range and colour matrix. False when no scaler can be built.
bool PrepareFrameScaler(ffmpeg::ScaleContext& context, const AVFrame* frame, const ScalerTarget& target, int flags);
