#include "platform/media/output/compressor_list.h"

#include "platform/media/ffmpeg_log.h"
#include "platform/media/output/compressor_quality.h"
#include "platform/media/output/dib_encoder.h"
#include "platform/media/output/quiet_log.h"

#include "platform/numbers.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

// Encoders never offered: libsvtav1 blocks in its close when it was opened and
// closed without a frame, which is what a refused probe does.
constexpr const char* kNeverProbed[] = {"libsvtav1"};

// Frames a probe writes and reads back: a key frame and one that may depend on it.
constexpr int kProbeFrames = 2;

// Compressing two frames of a large size takes an AV1 encoder many seconds,
// so larger frames are written and read back at a stand-in size (below).
constexpr int64_t kRoundTripPixels = 320 * 240;

// A side of at most 128 as it is, a longer one as 64 plus its remainder by
// 64: the same remainders by the block sizes and alignments that encoders
// and decoders care about (SpeedHQ's decoder wants whole macroblocks).
int standInSide(int side) { return side <= 128 ? side : 64 + side % 64; }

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

// Visits the candidate encoders in libavcodec's order until `visit` returns false.
template <typename Visit>
void forEachEncoder(Visit visit)
{
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state))
        if (candidate(codec) && !visit(codec))
            return;
}

// The FourCC an open encoder's stream is stored under in an AVI file: the
// one the encoder chose for its pixel format (Ut Video, SpeedHQ), else the
// codec's first.
uint32_t storedFourCC(const AVCodecContext* context)
{
    if (context->codec_tag != 0 && printable(context->codec_tag))
        return context->codec_tag;
    return av_codec_get_tag(riffTags(), context->codec_id);
}

// A picture that changes from frame to frame in every row and column.
QImage probePicture(const DibLayout& layout, int index)
{
    QImage picture(layout.width, layout.height, QImage::Format_RGB32);
    for (int y = 0; y < layout.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < layout.width; ++x)
            row[x] = qRgb((x * 7 + index * 40) & 0xff, (y * 5 + x) & 0xff, (y * 3 + index * 90) & 0xff);
    }
    return picture;
}

struct CodecParametersDeleter {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using CodecParameters = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

// An in-memory file for libavformat; the muxer seeks in it as in a file.
class MemoryOutput {
public:
    MemoryOutput() = default;
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;
    ~MemoryOutput()
    {
        if (io_) {
            uint8_t* bytes = nullptr;
            avio_close_dyn_buf(io_, &bytes);
            av_free(bytes);
        }
    }
    int open() { return avio_open_dyn_buf(&io_); }
    AVIOContext* context() const { return io_; }

private:
    AVIOContext* io_ = nullptr;
};

// Decoder lines that are no fault of the stream: H.261 has no key-frame
// flag, and FFmpeg's decoder says so of every first frame it decodes.
constexpr const char* kHarmlessComplaints[] = {"first frame is no keyframe"};

bool harmless(const QString& complaint)
{
    for (const char* text : kHarmlessComplaints)
        if (complaint.contains(QLatin1String(text)))
            return true;
    return false;
}

class Probe {
public:
    Probe(const AVCodec* codec, const CompressorTarget& target) : codec_(codec), target_(target) {}

    // 0 when the target is written and read back frame for frame, else an
    // AVERROR code with refusal_ set where the code does not say enough.
    // A decoder may complain in the log and still give frames (FFmpeg's
    // zlib decoder of rows it expects padded): that is a refusal too.
    int run(ProbeResult& result, const ffmpeg::LibraryErrorCapture& log)
    {
        int error = encode();
        if (error >= 0)
            result.fourCC = storedFourCC(encoder_.context());
        if (error >= 0)
            error = store(result.fourCC);
        return error < 0 ? error : checkDecoding(log);
    }
    const QString& refusal() const { return refusal_; }

private:
    int open(DibEncoder& encoder, const DibLayout& layout) const
    {
        return encoder.open(codec_, MakeEncoderSetup(codec_, layout, target_.frameTime, target_.timeUnits,
                                                     target_.quality, target_.container));
    }

    // Opens at the target itself, which is where encoders refuse sizes,
    // rates and qualities; large frames are then written at the stand-in
    // size, unless the encoder refuses that one.
    int encode()
    {
        int error = open(encoder_, target_.layout);
        if (error < 0)
            return error;
        DibLayout layout = target_.layout;
        if (int64_t(layout.width) * layout.height > kRoundTripPixels) {
            layout.width = standInSide(layout.width);
            layout.height = standInSide(layout.height);
            if (open(standIn_, layout) >= 0)
                writer_ = &standIn_;
            else
                layout = target_.layout;
        }
        DibEncoder& encoder = *writer_;
        const PacketSink keep = [this](AVPacket* packet) {
            ffmpeg::Packet copy(av_packet_clone(packet));
            if (!copy)
                return AVERROR(ENOMEM);
            packets_.push_back(std::move(copy));
            return 0;
        };
        std::vector<uint8_t> dib;
        for (int index = 0; error >= 0 && index < kProbeFrames; ++index) {
            ffmpeg::Frame frame = encoder.makeFrame();
            if (!frame)
                return AVERROR(ENOMEM);
            const QImage picture = probePicture(layout, index);
            if (encoder.takesPictures(picture.format())) {
                error = encoder.convertPicture(picture, frame.get());
            } else {
                dib.assign(size_t(layout.imageSize()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
                PackDib(picture, layout, dib.data());
                error = encoder.convert(dib.data(), frame.get());
            }
            encoder.stamp(frame.get(), index);
            if (error >= 0)
                error = encoder.send(frame.get(), keep);
        }
        return error < 0 ? error : encoder.flush(keep);
    }

    // Stores the packets as the file will, which may refuse the stream.
    int store(uint32_t fourCC)
    {
        MemoryOutput memory;   // outlives the muxer that writes into it
        ffmpeg::OutputFormatContext muxer;
        int error = ffmpeg::makeOutputFormatContext(target_.container.toUtf8().constData(), muxer);
        if (error >= 0 && avformat_query_codec(muxer->oformat, codec_->id, FF_COMPLIANCE_NORMAL) != 1) {
            refusal_ = QStringLiteral("%1 files cannot hold %2 video").arg(target_.container, QString::fromUtf8(codec_->name));
            return AVERROR(EINVAL);
        }
        if (error >= 0)
            error = memory.open();
        AVStream* stream = error >= 0 ? avformat_new_stream(muxer.get(), nullptr) : nullptr;
        if (error >= 0 && !stream)
            error = AVERROR(ENOMEM);
        if (error < 0)
            return error;
        muxer->pb = memory.context();
        muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
        const AVRational timeBase = writer_->context()->time_base;
        if ((error = avcodec_parameters_from_context(stream->codecpar, writer_->context())) < 0)
            return error;
        if (target_.container == QLatin1String("avi"))
            stream->codecpar->codec_tag = fourCC;
        stream->time_base = timeBase;
        if ((error = avformat_write_header(muxer.get(), nullptr)) < 0)
            return error;
        stored_ = CodecParameters(avcodec_parameters_alloc());
        if (!stored_ || (error = avcodec_parameters_copy(stored_.get(), stream->codecpar)) < 0)
            return error < 0 ? error : AVERROR(ENOMEM);
        for (const ffmpeg::Packet& packet : packets_) {
            ffmpeg::Packet copy(av_packet_clone(packet.get()));
            if (!copy)
                return AVERROR(ENOMEM);
            copy->stream_index = 0;
            av_packet_rescale_ts(copy.get(), timeBase, stream->time_base);
            if ((error = av_write_frame(muxer.get(), copy.get())) < 0)
                return error;
        }
        return av_write_trailer(muxer.get());
    }

    int checkDecoding(const ffmpeg::LibraryErrorCapture& log)
    {
        const qsizetype before = log.lines().size();
        int error = decode();
        for (const QString& complaint : log.lines().mid(before))
            if (refusal_.isEmpty() && !harmless(complaint)) {
                refusal_ = complaint;
                error = std::min(error, int(AVERROR_INVALIDDATA));
            }
        if (error < 0 && refusal_.isEmpty())
            refusal_ = QStringLiteral("FFmpeg's decoder refuses it: ") + ffmpeg::errorText(error);
        return error;
    }

    // Decodes the packets with the stream parameters the file holds.
    int decode()
    {
        const AVCodec* decoder = avcodec_find_decoder(codec_->id);
        if (!decoder) {
            refusal_ = QStringLiteral("FFmpeg has no decoder for it");
            return AVERROR_DECODER_NOT_FOUND;
        }
        ffmpeg::CodecContext context = ffmpeg::makeCodecContext(decoder);
        ffmpeg::Frame frame = ffmpeg::makeFrame();
        if (!context || !frame)
            return AVERROR(ENOMEM);
        int error = avcodec_parameters_to_context(context.get(), stored_.get());
        context->thread_count = 1;
        if (error >= 0)
            error = avcodec_open2(context.get(), decoder, nullptr);
        int decoded = 0;
        const auto receive = [&] {
            int result;
            while ((result = avcodec_receive_frame(context.get(), frame.get())) >= 0) {
                ++decoded;
                av_frame_unref(frame.get());
            }
            return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
        };
        for (size_t i = 0; error >= 0 && i < packets_.size(); ++i) {
            error = avcodec_send_packet(context.get(), packets_[i].get());
            if (error >= 0)
                error = receive();
        }
        if (error >= 0)
            error = avcodec_send_packet(context.get(), nullptr);
        if (error >= 0)
            error = receive();
        if (error >= 0 && decoded != kProbeFrames) {
            refusal_ = QStringLiteral("FFmpeg decodes %1 of the %2 frames written").arg(decoded).arg(kProbeFrames);
            return AVERROR_INVALIDDATA;
        }
        return error;
    }

    const AVCodec* codec_;
    const CompressorTarget& target_;
    DibEncoder encoder_;                 // at the target
    DibEncoder standIn_;                 // at the stand-in size, when used
    DibEncoder* writer_ = &encoder_;     // the one that writes the frames
    std::vector<ffmpeg::Packet> packets_;
    CodecParameters stored_;
    QString refusal_;
};

ProbeResult probe(const AVCodec* codec, const CompressorTarget& target)
{
    // Probing provokes refusals on purpose (sizes, rates); the encoders' own
    // explanations of them are kept as the cause, not printed as errors.
    const QuietLog quiet(AV_LOG_FATAL);
    const ffmpeg::LibraryErrorCapture explanations;
    ProbeResult result;
    Probe probe(codec, target);
    const int error = probe.run(result, explanations);
    if (error >= 0)
        return result;
    const QStringList lines = explanations.lines();
    result.refusal = !probe.refusal().isEmpty() ? probe.refusal()
                   : !lines.isEmpty()           ? lines.first()
                                                : ffmpeg::errorText(error);
    if (result.refusal.isEmpty())
        result.refusal = QStringLiteral("error %1").arg(error);
    return result;
}

ProbeResult probe(const AVCodec* codec, const CompressorTarget& target, CompressorProbeCache* cache)
{
    return cache ? cache->probe(codec, target) : probe(codec, target);
}

// The encoders that libavformat stores under `code`, in libavcodec's order,
// until `visit` returns false.
template <typename Visit>
void forEachEncoderOf(const QString& code, Visit visit)
{
    const uint32_t tag = FourCCFromText(code);
    const AVCodecID id = av_codec_get_id(riffTags(), tag);
    forEachEncoder([&](const AVCodec* codec) {
        const bool matches = codec->id == id || av_codec_get_tag(riffTags(), codec->id) == tag;
        return !matches || visit(codec);
    });
}

} // namespace

QString CompressorTarget::describe() const
{
    // The whole rate whose rounded frame time this is (16 fps: 63 ms), as
    // the user chose it; otherwise the rate to two decimals.
    const QLocale c = QLocale::c();
    const int64_t whole = std::max<int64_t>(1, Round(double(timeUnits) / frameTime));
    const QString rate = Round(double(timeUnits) / whole) == frameTime
                           ? c.toString(qint64(whole))
                           : c.toString(double(timeUnits) / frameTime, 'f', 2);
    return QStringLiteral("%1×%2 at %3 fps").arg(layout.width).arg(layout.height).arg(rate);
}

ProbeResult CompressorProbeCache::probe(const AVCodec* codec, const CompressorTarget& target)
{
    // Encoders without a quality setting answer the same for every quality.
    const bool qualityMatters = QualityScaleFor(codec).knob != QualityKnob::None;
    const QString key = QStringLiteral("%1 %2x%3x%4 %5/%6 q%7 %8")
                            .arg(QString::fromUtf8(codec->name))
                            .arg(target.layout.width)
                            .arg(target.layout.height)
                            .arg(target.layout.bits)
                            .arg(target.frameTime)
                            .arg(target.timeUnits)
                            .arg(qualityMatters ? qint64(target.quality) : -1)
                            .arg(target.container);
    const auto found = results_.find(key);
    if (found != results_.end())
        return found->second;
    return results_[key] = ::probe(codec, target);
}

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

std::vector<Compressor> AvailableCompressors(const CompressorTarget& target, CompressorProbeCache* cache)
{
    std::vector<Compressor> found;
    forEachEncoder([&](const AVCodec* codec) {
        const uint32_t tag = av_codec_get_tag(riffTags(), codec->id);
        if (tag == 0 || !printable(tag))
            return true;
        for (const Compressor& known : found)
            if (known.codec->id == codec->id)
                return true;   // another encoder of the codec stands for it already (libaom-av1 for AV01)
        const ProbeResult result = probe(codec, target, cache);
        if (!result.refusal.isEmpty())
            return true;
        for (const Compressor& known : found)
            if (known.fourCC == result.fourCC)
                return true;
        found.push_back({result.fourCC, codec});
        return true;
    });
    return found;
}

QStringList CompressorListEntries(const CompressorTarget& target, CompressorProbeCache* cache)
{
    QStringList entries{NoCompressionEntry};
    for (const Compressor& compressor : AvailableCompressors(target, cache))
        entries << compressor.entry();
    return entries;
}

std::optional<Compressor> LocateCompressor(const QString& code, const CompressorTarget& target,
                                           CompressorProbeCache* cache)
{
    std::optional<Compressor> located;
    if (code.isEmpty())
        return located;
    forEachEncoderOf(code, [&](const AVCodec* codec) {
        if (probe(codec, target, cache).refusal.isEmpty())
            located = Compressor{FourCCFromText(code), codec};
        return !located;
    });
    return located;
}

bool HasEncoderFor(const QString& code)
{
    bool found = false;
    if (!code.isEmpty())
        forEachEncoderOf(code, [&](const AVCodec*) { return !(found = true); });
    return found;
}

QString CompressorRefusal(const QString& code, const CompressorTarget& target, CompressorProbeCache* cache)
{
    if (code.isEmpty())
        return {};
    std::optional<QString> refusal;
    forEachEncoderOf(code, [&](const AVCodec* codec) {
        const QString why = probe(codec, target, cache).refusal;
        if (why.isEmpty() || !refusal)
            refusal = why;   // the first encoder's reason stands for them all
        return !why.isEmpty();
    });
    return refusal.value_or(QStringLiteral("no encoder of this FFmpeg writes it"));
}
