/*
 * Finds an encoder's row by name in a fixed table, turns the writer's quality into that row's knob
 * value by linear interpolation, and writes the value into an unopened codec context in the way
 * each knob needs.
 */
#include "platform/media/output/compressor_quality.h"

#include "platform/media/ffmpeg_raii.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// Sixteen slots per row; aggregate initialisation fills the unused ones with null pointers, which
// the lookup skips.
struct QualityRow {
    const char* encoders[16];
    QualityScale scale;
};

const QualityRow kQualityTable[] = {
    {{"mpeg4", "libxvid", "msmpeg4", "msmpeg4v2", "wmv1", "wmv2", "flv", "h261", "h263", "h263p",
      "mpeg1video", "mpeg2video", "mjpeg", "amv", "speedhq", "snow"},
     {QualityKnob::QScale, 31, 1}},
    {{"asv1", "asv2", "svq1"}, {QualityKnob::QScale, 31, 1}},
    {{"libtheora"}, {QualityKnob::QScale, 0, 10}},
    {{"libx264", "libx264rgb"}, {QualityKnob::Crf, 51, 1}},
    {{"libvpx-vp9", "libaom-av1"}, {QualityKnob::Crf, 63, 0}},
    {{"libvpx"}, {QualityKnob::QuantizerRange, 63, 0}},
    {{"librav1e"}, {QualityKnob::PrivateQp, 255, 0}},
};

} // namespace

QualityScale QualityScaleFor(const AVCodec* codec)
{
    for (const QualityRow& row : kQualityTable)
        for (const char* name : row.encoders)
            if (name && std::strcmp(name, codec->name) == 0)
                return row.scale;
    // Value-initialised, so the knob is None and ApplyQuality leaves the context alone.
    return {};
}

int QualityValue(const QualityScale& scale, uint32_t quality)
{
    // With QScale 31 → 1, quality 5000 gives 31 + (1 − 31) × 0.5 = 16; with libtheora 0 → 10,
    // quality 2000 gives 2.
    const double q = std::min<uint32_t>(quality, 10000) / 10000.0;
    return int(Round(scale.atLowest + (scale.atHighest - scale.atLowest) * q));
}

void ApplyQuality(AVCodecContext* context, uint32_t quality)
{
    const QualityScale scale = QualityScaleFor(context->codec);
    const int value = QualityValue(scale, quality);
    switch (scale.knob) {
    case QualityKnob::None:
        break;
    case QualityKnob::QScale:
        context->flags |= AV_CODEC_FLAG_QSCALE;
        // global_quality is in lambda units, so the quantiser is scaled by FF_QP2LAMBDA; the
        // QSCALE flag asks for a fixed quantiser.
        context->global_quality = FF_QP2LAMBDA * value;
        break;
    case QualityKnob::Crf:
        // Any bit rate is cleared so that crf alone sets the size.
        context->bit_rate = 0;
        av_opt_set_double(context->priv_data, "crf", value, 0);
        break;
    case QualityKnob::QuantizerRange:
        // libvpx refuses to open when its constant-quality level (32 unless
        // set) lies outside the quantiser range, so it is pinned there too.
        context->qmin = context->qmax = value;
        av_opt_set_int(context->priv_data, "crf", value, 0);
        break;
    case QualityKnob::PrivateQp:
        av_opt_set_int(context->priv_data, "qp", value, 0);
        break;
    }
}
