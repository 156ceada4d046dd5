#pragma once
// The writer's quality, 0 (worst) … 10,000 (best), on each encoder's own scale.
//
// One table (compressor_quality.cpp) names, per encoder, the knob that carries
// quality and the knob's value at quality 0 and at 10,000; values in between
// are linear and rounded to the nearest integer, halves to even, so a higher
// quality never gives a worse setting:
//
//   encoders                                   knob                 at 0   at 10,000
//   mpeg4, libxvid, msmpeg4(v2), wmv1/2, flv,  qscale (-q:v)          31       1
//   h261, h263(p), mpeg1/2video, mjpeg, amv,
//   speedhq, snow, asv1/2, svq1
//   libtheora                                  qscale, 0..10 best     0       10
//   libx264, libx264rgb                        crf                    51       1
//   libvpx-vp9, libaom-av1                     crf (bit rate 0)       63       0
//   libvpx                                     qmin = qmax            63       0
//   librav1e                                   qp                    255       0
//   all others (the lossless ones: huffyuv,    none: quality does not apply
//   ffv1, png, utvideo, …; cinepak, …)
//
// A value the user sets for the same knob in the compressor's settings dialog
// wins over the table, because those settings are applied after it.
#include <cstdint>

struct AVCodec;          // libavcodec's encoder and its context, opaque
struct AVCodecContext;   // outside the media layer

enum class QualityKnob { None, QScale, Crf, QuantizerRange, PrivateQp };

struct QualityScale {
    QualityKnob knob = QualityKnob::None;
    int atLowest = 0;    // knob value at quality 0
    int atHighest = 0;   // knob value at quality 10,000
};

// The table row for an encoder; knob None when quality does not apply.
QualityScale QualityScaleFor(const AVCodec* codec);

// The knob value for a quality (clamped to 0 … 10,000).
int QualityValue(const QualityScale& scale, uint32_t quality);

// Sets the encoder's knob on a context that is not yet open.
void ApplyQuality(AVCodecContext* context, uint32_t quality);
