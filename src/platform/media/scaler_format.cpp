/*
 * Drives a libswscale context that is kept between frames. PrepareFrameScaler swaps full-range "J"
 * formats for their plain twins and rebuilds the context only through sws_getCachedContext; it
 * then sets the range and colour matrix explicitly. ScaleFrameToImage prepares it for an RGB24 or
 * RGB32 destination and scales into a padded buffer that the returned QImage takes over.
 */
#include "platform/media/scaler_format.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <limits>

namespace {

// Room for the blocks libswscale writes past a row's end (at most a few
// dozen bytes) on the last row.
constexpr qsizetype kTailBytes = 256;

// Cleanup hook handed to QImage, which calls it with the buffer once the picture's data is
// released.
void freeBuffer(void* data) { av_free(data); }

// A format without a descriptor counts as not RGB.
bool isRgb(AVPixelFormat format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

} // namespace

bool PrepareFrameScaler(ffmpeg::ScaleContext& context, const AVFrame* frame, const ScalerTarget& target, int flags)
{
    const auto decoded = AVPixelFormat(frame->format);
    const AVPixelFormat source = ScalerInputFormat(decoded);
    const AVPixelFormat destination = ScalerInputFormat(target.format);
    // release() hands the old context to sws_getCachedContext and reset() takes back whatever it
    // returns, so a failure leaves context empty.
    context.reset(sws_getCachedContext(context.release(), frame->width, frame->height, source, target.width,
                                       target.height, destination, flags, nullptr, nullptr, nullptr));
    if (!context)
        return false;
    // A frame decoded in a J format is full range even if color_range says otherwise: a YUVJ420P
    // frame becomes YUV420P, which differs from decoded, so sourceFull is true.
    const bool sourceFull = frame->color_range == AVCOL_RANGE_JPEG || source != decoded;
    const bool destinationFull = target.fullRange || destination != target.format || isRgb(destination);
    // Only BT.709 frames get their own matrix; others use the default, as does every destination,
    // and 1 << 16 is the neutral 1.0 for contrast and saturation in 16.16.
    const int* coefficients
        = sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(context.get(), coefficients, sourceFull, sws_getCoefficients(SWS_CS_DEFAULT),
                             destinationFull, 0, 1 << 16, 1 << 16);
    return true;
}

QImage ScaleFrameToImage(ffmpeg::ScaleContext& context, const AVFrame* frame, QSize size, QImage::Format format,
                         int flags)
{
    const AVPixelFormat pixels = format == QImage::Format_RGB32 ? AV_PIX_FMT_RGB32 : AV_PIX_FMT_RGB24;
    const qsizetype pixelBytes = format == QImage::Format_RGB32 ? 4 : 3;
    if (size.isEmpty() || !PrepareFrameScaler(context, frame, {size.width(), size.height(), pixels}, flags))
        return {};
    // Rows round up to 64 bytes: width 100 in RGB24 is 300 bytes, stored as 320.
    const qsizetype stride = (qsizetype(size.width()) * pixelBytes + 63) & ~qsizetype(63);
    if (stride > std::numeric_limits<int>::max())
        return {};
    // The buffer holds one spare row plus kTailBytes beyond the last row.
    ffmpeg::Buffer buffer = ffmpeg::makeBuffer(size_t(stride * size.height() + stride + kTailBytes));
    if (!buffer)
        return {};
    QImage picture(buffer.get(), size.width(), size.height(), stride, format, freeBuffer, buffer.get());
    if (picture.isNull())
        return {};
    buffer.release(); // the picture owns it now
    // Packed RGB has a single plane; the other entries stay null with stride 0.
    uint8_t* rows[4] = {picture.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(stride), 0, 0, 0};
    sws_scale(context.get(), frame->data, frame->linesize, 0, frame->height, rows, strides);
    return picture;
}
