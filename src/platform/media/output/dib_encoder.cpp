#include "platform/media/output/dib_encoder.h"

#include "platform/media/output/compressor_quality.h"
#include "platform/media/output/dib_pixel_format.h"
#include "platform/numbers.h"
#include "platform/pixel_rows.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace {

// A same-size converter. Conversions to YUV cost milliseconds a frame and are
// cut into slices for all cores; a repacking of RGB bytes is cheaper on one
// thread than the hand-over to others.
ffmpeg::ScaleContext makeConverter(int width, int height, AVPixelFormat from, AVPixelFormat to)
{
    ffmpeg::ScaleContext scale = ffmpeg::makeScaleContext();
    SwsContext* context = scale.get();
    if (!context)
        return scale;
    av_opt_set_int(context, "srcw", width, 0);
    av_opt_set_int(context, "srch", height, 0);
    av_opt_set_int(context, "dstw", width, 0);
    av_opt_set_int(context, "dsth", height, 0);
    av_opt_set_int(context, "src_format", from, 0);
    av_opt_set_int(context, "dst_format", to, 0);
    av_opt_set_int(context, "sws_flags", SWS_BICUBIC, 0);
    const bool toRgb = av_pix_fmt_desc_get(to)->flags & AV_PIX_FMT_FLAG_RGB;
    av_opt_set_int(context, "threads", toRgb ? 1 : 0, 0);   // 0: as many as there are cores
    if (sws_init_context(context, nullptr, nullptr) < 0)
        scale.reset();
    return scale;
}

// The encoder may still hold the frame's last picture; then the frame gets
// new buffers instead of a copy of a picture that is about to be overwritten.
int freshIfHeld(AVFrame* frame)
{
    if (av_frame_is_writable(frame))
        return 0;
    const int format = frame->format, width = frame->width, height = frame->height;
    av_frame_unref(frame);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_frame_get_buffer(frame, 0);
}

// Encoder formats that a Format_RGB32 picture converts to exactly as its
// 24-bit DIB does, so the DIB can be skipped. Not YUV420P: swscale turns
// 24-bit rows into it by a routine of its own that rounds differently.
constexpr AVPixelFormat kSameFromPictures[] = {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUVJ444P,
                                               AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P};

// How FFmpeg names the bytes of a Format_RGB32 pixel in memory (the fourth is
// always 255 and taken as padding, as a 32-bit DIB's is).
constexpr AVPixelFormat kPictureFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;

// Encoders that compress every frame from its own picture alone, given the
// same settings; those with rate control only at a fixed quantiser.
struct StatelessEncoder {
    const char* name;
    bool rateControlled;
};
constexpr StatelessEncoder kStatelessEncoders[] = {{"mjpeg", true}, {"ljpeg", false},   {"png", false},
                                                   {"bmp", false},  {"utvideo", false}, {"magicyuv", false}};

bool compressesFramesAlone(const AVCodecContext* context)
{
    for (const StatelessEncoder& encoder : kStatelessEncoders)
        if (std::strcmp(encoder.name, context->codec->name) == 0)
            return !encoder.rateControlled || (context->flags & AV_CODEC_FLAG_QSCALE);
    return false;
}

} // namespace

AVPixelFormat EncoderPixelFormat(const AVCodec* codec, int bits)
{
    const AVPixelFormat source = DibPixelFormat(bits);
    if (!codec->pix_fmts)
        return source;
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, source, 0, nullptr);
}

namespace {

// What players expect in MP4 and Matroska: 4:2:0, limited range or full
// range (JPEG encoders refuse limited range unless told to bend the
// standard), whichever the encoder lists first; none: the best match for the DIB.
AVPixelFormat playableFormat(const AVCodec* codec, const DibLayout& layout)
{
    if (layout.width % 2 != 0 || layout.height % 2 != 0 || !codec->pix_fmts)
        return AV_PIX_FMT_NONE;
    for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == AV_PIX_FMT_YUV420P || *format == AV_PIX_FMT_YUVJ420P)
            return *format;
    return AV_PIX_FMT_NONE;
}

} // namespace

EncoderSetup MakeEncoderSetup(const AVCodec* codec, const DibLayout& layout, int32_t frameTime, int32_t timeUnits,
                              uint32_t quality, const QString& container)
{
    EncoderSetup setup;
    setup.layout = layout;
    setup.frameTime = frameTime;
    setup.timeUnits = timeUnits;
    setup.keyFrameEvery = std::max(1, int(Round(double(timeUnits) / std::max(1, frameTime))));
    setup.quality = quality;
    if (container != QLatin1String("avi")) {
        const AVOutputFormat* format = av_guess_format(container.toUtf8().constData(), nullptr, nullptr);
        setup.pixelFormat = playableFormat(codec, layout);
        setup.globalHeader = format && (format->flags & AVFMT_GLOBALHEADER);
    }
    return setup;
}

int DibEncoder::open(const AVCodec* codec, const EncoderSetup& setup)
{
    layout_ = setup.layout;
    sourceFormat_ = DibPixelFormat(layout_.bits);
    context_ = ffmpeg::makeCodecContext(codec);
    packet_ = ffmpeg::makePacket();
    lastPacket_ = ffmpeg::makePacket();
    if (!context_ || !packet_ || !lastPacket_)
        return AVERROR(ENOMEM);

    AVCodecContext* context = context_.get();
    context->width = layout_.width;
    context->height = layout_.height;
    context->pix_fmt = setup.pixelFormat != AV_PIX_FMT_NONE ? setup.pixelFormat : EncoderPixelFormat(codec, layout_.bits);
    if (setup.globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->time_base = AVRational{setup.frameTime, setup.timeUnits};
    context->framerate = AVRational{setup.timeUnits, setup.frameTime};
    context->gop_size = setup.keyFrameEvery;
    context->max_b_frames = 0;
    context->thread_count = 0;   // as many threads as the encoder can use
    ApplyQuality(context, setup.quality);

    ffmpeg::Dictionary options;
    for (auto it = setup.settings.cbegin(); it != setup.settings.cend(); ++it)
        options.set(it.key().toUtf8().constData(), it.value().toUtf8().constData());
    int result = avcodec_open2(context, codec, options.slot());
    if (result < 0)
        return result;
    if (options.count() > 0)
        return AVERROR_OPTION_NOT_FOUND;   // a remembered setting the encoder does not know
    repeatsPackets_ = compressesFramesAlone(context);

    for (int i = 0; i < layout_.colorTable.size(); ++i)
        palette_[i] = layout_.colorTable[i] | 0xff000000u;
    if (layout_.bits < 8)
        indices_.assign(size_t(layout_.width) * layout_.height, 0);
    source_ = ffmpeg::makeFrame();
    if (!source_)
        return AVERROR(ENOMEM);
    source_->format = sourceFormat_;
    source_->width = layout_.width;
    source_->height = layout_.height;
    if (context->pix_fmt != sourceFormat_ && !swapsRedBlue()) {
        scale_ = makeConverter(layout_.width, layout_.height, sourceFormat_, context->pix_fmt);
        if (!scale_)
            return AVERROR(EINVAL);
    }
    const auto* same = std::find(std::begin(kSameFromPictures), std::end(kSameFromPictures), context->pix_fmt);
    if (layout_.bits >= 24 && same != std::end(kSameFromPictures)) {
        pictureScale_ = makeConverter(layout_.width, layout_.height, kPictureFormat, context->pix_fmt);
        pictureSource_ = ffmpeg::makeFrame();
        if (!pictureScale_ || !pictureSource_)
            return AVERROR(ENOMEM);
        pictureSource_->format = kPictureFormat;
        pictureSource_->width = layout_.width;
        pictureSource_->height = layout_.height;
    }
    return 0;
}

ffmpeg::Frame DibEncoder::makeFrame() const
{
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    if (!frame)
        return frame;
    frame->format = context_->pix_fmt;
    frame->width = layout_.width;
    frame->height = layout_.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        frame.reset();
    return frame;
}

int DibEncoder::convert(const uint8_t* dib, AVFrame* frame)
{
    const int stride = layout_.stride();
    const uint8_t* source[4] = {dib + int64_t(layout_.height - 1) * stride, nullptr, nullptr, nullptr};
    int sourceStride[4] = {-stride, 0, 0, 0};
    if (layout_.bits < 8) {
        // Expand to one index per byte, top row first.
        for (int y = 0; y < layout_.height; ++y) {
            const uint8_t* row = source[0] - int64_t(y) * stride;
            uint8_t* out = indices_.data() + int64_t(y) * layout_.width;
            for (int x = 0; x < layout_.width; ++x)
                out[x] = layout_.bits == 4 ? ((x % 2) ? row[x / 2] & 15 : row[x / 2] >> 4)
                                           : (row[x / 8] >> (7 - x % 8)) & 1;
        }
        source[0] = indices_.data();
        sourceStride[0] = layout_.width;
    }
    if (layout_.bits <= 8) {
        source[1] = reinterpret_cast<const uint8_t*>(palette_);
        sourceStride[1] = 4;
    }

    const int result = freshIfHeld(frame);
    if (result < 0)
        return result;
    if (scale_) {
        for (int plane = 0; plane < 4; ++plane) {
            source_->data[plane] = const_cast<uint8_t*>(source[plane]);
            source_->linesize[plane] = sourceStride[plane];
        }
        return std::min(0, sws_scale_frame(scale_.get(), frame, source_.get()));
    } else if (swapsRedBlue()) {
        for (int y = 0; y < layout_.height; ++y)
            ReverseRgbRow(source[0] + int64_t(y) * sourceStride[0], layout_.width,
                          frame->data[0] + int64_t(y) * frame->linesize[0]);
    } else {
        av_image_copy_plane(frame->data[0], frame->linesize[0], source[0], sourceStride[0],
                            av_image_get_linesize(sourceFormat_, layout_.width, 0), layout_.height);
        if (sourceFormat_ == AV_PIX_FMT_PAL8)
            std::memcpy(frame->data[1], palette_, sizeof palette_);
    }
    return 0;
}

bool DibEncoder::copiesPictures(QImage::Format format) const
{
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN || layout_.bits < 24)
        return false;
    // In memory a Format_RGB32 pixel is blue, green, red, 255; Format_RGB888 is red, green, blue.
    switch (context_->pix_fmt) {
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_BGR0: return format == QImage::Format_RGB32 || format == QImage::Format_RGB888;
    case AV_PIX_FMT_RGB24: return format == QImage::Format_RGB888;
    default: return false;
    }
}

bool DibEncoder::takesPictures(QImage::Format format) const
{
    return copiesPictures(format) || (format == QImage::Format_RGB32 && pictureScale_);
}

int DibEncoder::convertPicture(const QImage& picture, AVFrame* frame)
{
    if (!takesPictures(picture.format()) || picture.size() != QSize(layout_.width, layout_.height))
        return AVERROR(EINVAL);
    const int result = freshIfHeld(frame);
    if (result < 0)
        return result;
    if (!copiesPictures(picture.format())) {
        pictureSource_->data[0] = const_cast<uint8_t*>(picture.constBits());
        pictureSource_->linesize[0] = int(picture.bytesPerLine());
        return std::min(0, sws_scale_frame(pictureScale_.get(), frame, pictureSource_.get()));
    }
    const bool expand = picture.format() == QImage::Format_RGB888 && context_->pix_fmt != AV_PIX_FMT_RGB24;
    const size_t rowBytes = size_t(av_image_get_linesize(context_->pix_fmt, layout_.width, 0));
    for (int y = 0; y < layout_.height; ++y) {
        uint8_t* out = frame->data[0] + int64_t(y) * frame->linesize[0];
        if (expand)
            RgbToBgraRow(picture.constScanLine(y), layout_.width, out);
        else
            std::memcpy(out, picture.constScanLine(y), rowBytes);
    }
    return 0;
}

void DibEncoder::stamp(AVFrame* frame, int64_t index) const
{
    frame->pts = index;
    frame->quality = context_->global_quality;   // fixed-quantiser encoders read it per frame
}

int DibEncoder::send(const AVFrame* frame, const PacketSink& sink)
{
    const int result = avcodec_send_frame(context_.get(), frame);
    return result < 0 ? result : drain(sink);
}

int DibEncoder::flush(const PacketSink& sink)
{
    int result = avcodec_send_frame(context_.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF)
        return result;
    result = drain(sink);
    return result >= 0 && !owedCopies_.empty() ? AVERROR_BUG : result;   // a frame the encoder never gave back
}

int DibEncoder::drain(const PacketSink& sink)
{
    for (;;) {
        int result = avcodec_receive_packet(context_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        const int64_t frame = packet_->pts;   // before the sink moves it to its own time base
        if (repeatsPackets_) {
            av_packet_unref(lastPacket_.get());
            result = av_packet_ref(lastPacket_.get(), packet_.get());
        }
        if (result >= 0)
            result = sink(packet_.get());
        av_packet_unref(packet_.get());
        if (result >= 0)
            result = deliverCopiesOf(frame, sink);
        if (result < 0)
            return result;
    }
}

int DibEncoder::repeatPacket(int64_t source, int64_t index, const PacketSink& sink)
{
    if (owedCopies_.empty() && lastDelivered_ == source)
        return deliverCopy(index, sink);
    owedCopies_.push_back({source, index});
    return 0;
}

int DibEncoder::deliverCopiesOf(int64_t source, const PacketSink& sink)
{
    lastDelivered_ = source;
    for (; !owedCopies_.empty() && owedCopies_.front().source == source; owedCopies_.pop_front())
        if (const int result = deliverCopy(owedCopies_.front().index, sink); result < 0)
            return result;
    return 0;
}

int DibEncoder::deliverCopy(int64_t index, const PacketSink& sink)
{
    int result = av_packet_ref(packet_.get(), lastPacket_.get());
    if (result < 0)
        return result;
    packet_->pts = packet_->dts = index;
    result = sink(packet_.get());
    av_packet_unref(packet_.get());
    return result;
}

EncodingPipeline::EncodingPipeline(DibEncoder& encoder, PacketSink sink)
    : encoder_(encoder)
    , sink_(std::move(sink))
{
}

int EncodingPipeline::push(const uint8_t* dib, int64_t index)
{
    return push(index, [this, dib](AVFrame* frame) { return encoder_.convert(dib, frame); });
}

int EncodingPipeline::push(const QImage& picture, int64_t index)
{
    const qint64 key = picture.cacheKey();
    if (lastPicture_ == key && index == lastIndex_ + 1)
        return encoder_.repeatsPackets() ? repeatPacket(index) : repeat(index);
    int result = 0;
    if (encoder_.takesPictures(picture.format())) {
        result = push(index, [this, &picture](AVFrame* frame) { return encoder_.convertPicture(picture, frame); });
    } else {
        try {
            // Padded: the converter may read a little past the end of a row.
            dib_.resize(size_t(encoder_.layout().imageSize()) + AV_INPUT_BUFFER_PADDING_SIZE);
        } catch (const std::bad_alloc&) {
            return AVERROR(ENOMEM);
        }
        PackDib(picture, encoder_.layout(), dib_.data());
        result = push(dib_.data(), index);
    }
    if (result >= 0)
        lastPicture_ = key;
    return result;
}

int EncodingPipeline::push(int64_t index, const std::function<int(AVFrame*)>& convert)
{
    lastPicture_.reset();
    if (const int failed = worker_.error(); failed < 0)
        return failed;
    // With at most kWaiting jobs waiting and one running, the frame pushed
    // frames_.size() frames ago is done with.
    ffmpeg::Frame& frame = slot(index);
    if (!frame && !(frame = encoder_.makeFrame()))
        return AVERROR(ENOMEM);
    if (const int result = convert(frame.get()); result < 0)
        return result;
    submit(frame.get(), index);
    return 0;
}

// The frame shares the previous frame's converted pictures; a later
// conversion into either gives it pictures of its own (freshIfHeld).
int EncodingPipeline::repeat(int64_t index)
{
    if (const int failed = worker_.error(); failed < 0)
        return failed;
    ffmpeg::Frame& frame = slot(index);
    if (!frame && !(frame = ffmpeg::makeFrame()))
        return AVERROR(ENOMEM);
    av_frame_unref(frame.get());
    if (const int result = av_frame_ref(frame.get(), slot(index - 1).get()); result < 0)
        return result;
    submit(frame.get(), index);
    return 0;
}

int EncodingPipeline::repeatPacket(int64_t index)
{
    if (const int failed = worker_.error(); failed < 0)
        return failed;
    lastIndex_ = index;
    worker_.submit([this, source = lastSent_, index] { return encoder_.repeatPacket(source, index, sink_); });
    return 0;
}

void EncodingPipeline::submit(AVFrame* frame, int64_t index)
{
    encoder_.stamp(frame, index);
    lastIndex_ = lastSent_ = index;
    worker_.submit([this, frame] { return encoder_.send(frame, sink_); });
}
