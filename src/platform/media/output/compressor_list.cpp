#include "platform/media/output/compressor_list.h"

#include "platform/media/output/quiet_log.h"

#include "platform/media/output/dib_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

// Encoders never offered: libsvtav1 blocks in its close when it was opened and
// closed without a frame, which is exactly what probing does.
constexpr const char* kNeverProbed[] = {"libsvtav1"};

// Probing uses 25 frames per second, a rate every encoder accepts.
constexpr int32_t kProbeFrameTime = 40;

const AVCodecTag* const* riffTags()
{
    static const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
    return tags;
}

bool printable(uint32_t fourCC)
{
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = (fourCC >> (8 * i)) & 0xff;
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

bool candidate(const AVCodec* codec)
{
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO || codec->id == AV_CODEC_ID_RAWVIDEO)
        return false;
    if (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE))
        return false;
    for (const char* name : kNeverProbed)
        if (std::strcmp(codec->name, name) == 0)
            return false;
    return true;
}


bool opens(const AVCodec* codec, const DibLayout& layout)
{
    // Probing provokes refusals on purpose (sizes, rates); the encoders' own
    // explanations of them are not errors of the program, so they stay quiet.
    const QuietLog quiet(AV_LOG_FATAL);
    EncoderSetup setup;
    setup.layout = layout;
    setup.frameTime = kProbeFrameTime;
    DibEncoder encoder;
    return encoder.open(codec, setup) >= 0;
}

// Visits the candidate encoders in libavcodec's order until `visit` returns false.
template <typename Visit>
void forEachEncoder(Visit visit)
{
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state))
        if (candidate(codec) && !visit(codec))
            return;
}

} // namespace

QString Compressor::entry() const
{
    return FourCCText(fourCC) + QLatin1Char(' ') + QString::fromUtf8(codec->name).left(16);
}

uint32_t FourCCFromText(const QString& code)
{
    const QByteArray bytes = code.left(4).toLatin1().leftJustified(4, ' ');
    return MKTAG(bytes[0], bytes[1], bytes[2], bytes[3]);
}

QString Compressor::encoderName() const { return QString::fromUtf8(codec->name); }

QString Compressor::title() const { return QString::fromUtf8(codec->long_name); }

QString FourCCText(uint32_t fourCC)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QLatin1Char(char((fourCC >> (8 * i)) & 0xff));
    return text;
}

std::vector<Compressor> AvailableCompressors(const DibLayout& layout)
{
    std::vector<Compressor> found;
    forEachEncoder([&](const AVCodec* codec) {
        const uint32_t tag = av_codec_get_tag(riffTags(), codec->id);
        if (tag == 0 || !printable(tag))
            return true;
        for (const Compressor& known : found)
            if (known.fourCC == tag)
                return true;
        if (opens(codec, layout))
            found.push_back({tag, codec});
        return true;
    });
    return found;
}

QStringList CompressorListEntries(const DibLayout& layout)
{
    QStringList entries{NoCompressionEntry};
    for (const Compressor& compressor : AvailableCompressors(layout))
        entries << compressor.entry();
    return entries;
}

std::optional<Compressor> LocateCompressor(const QString& code, const DibLayout& layout)
{
    const uint32_t tag = FourCCFromText(code);
    const AVCodecID id = av_codec_get_id(riffTags(), tag);
    std::optional<Compressor> located;
    if (code.isEmpty())
        return located;
    forEachEncoder([&](const AVCodec* codec) {
        const bool matches = codec->id == id || av_codec_get_tag(riffTags(), codec->id) == tag;
        if (matches && opens(codec, layout))
            located = Compressor{tag, codec};
        return !located;
    });
    return located;
}
