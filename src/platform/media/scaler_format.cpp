#include "platform/media/scaler_format.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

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
    context.reset(sws_getCachedContext(context.release(), frame->width, frame->height, source, target.width,
                                       target.height, destination, flags, nullptr, nullptr, nullptr));
    if (!context)
        return false;
    const bool sourceFull = frame->color_range == AVCOL_RANGE_JPEG || source != decoded;
    const bool destinationFull = target.fullRange || destination != target.format || isRgb(destination);
    const int* coefficients
        = sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    sws_setColorspaceDetails(context.get(), coefficients, sourceFull, sws_getCoefficients(SWS_CS_DEFAULT),
                             destinationFull, 0, 1 << 16, 1 << 16);
    return true;
}
