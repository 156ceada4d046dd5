#pragma once
// The scaler for decoded pictures, shared by the file decoder and the camera.
//
// JPEG-based codecs (MJPEG AVI files, most webcams) decode into the
// full-range "J" formats, which the scaler accepts only with a warning for
// every context it builds, and whose range it then guesses; their plain twins
// describe the same planes, and the full range is passed to the scaler on its
// own. The same holds for a destination an encoder wants in full range.
#include "platform/media/ffmpeg_raii.h"

#include <QImage>
#include <QSize>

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

// `frame` converted into a new picture of `size` in `format` (Format_RGB888
// or Format_RGB32), with `context` prepared for it here. Null when no scaler
// can be built or memory runs out.
//
// libswscale's SIMD converters write whole blocks of pixels, which for a
// width that is not a multiple of their block runs past the end of a row
// sized exactly to the picture, and past the end of the buffer on the last
// row. The picture's rows are therefore 64-byte aligned in a buffer with a
// spare row at its end, which the returned QImage owns.
QImage ScaleFrameToImage(ffmpeg::ScaleContext& context, const AVFrame* frame, QSize size, QImage::Format format,
                         int flags);
