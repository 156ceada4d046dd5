/*
 * Records decoded capture pictures, and sound when asked, into an AVI file at a fixed frame rate.
 * open() must come first: it opens the temporary file, builds the AVI muxer on custom I/O, adds
 * the video stream and, when asked, a 16-bit PCM stream, then writes the header. addVideo() scales
 * each picture into the encoder's format and encodes it once per frame slot the pacer gives it.
 * addAudio() resamples sound into raw PCM packets, and both paths reach the interleaving muxer
 * through write(). finish() flushes the encoder, writes the trailer, closes the I/O and commits
 * the file only when every step succeeded.
 */
#include "platform/media/capture/capture_recorder.h"

#include "platform/media/output/compressor_list.h"
#include "platform/media/output/compressor_quality.h"
#include "platform/media/scaler_format.h"

#include <cerrno>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

constexpr uint32_t kCaptureQuality = 7500;        // on the writer's 0 … 10,000 scale

// The encoder for the chosen FourCC at `size`, or raw video for none.
const AVCodec* encoderFor(const QString& code, QSize size)
{
    if (code.isEmpty())
        return avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    // The compressor is looked up for a 24-bit picture of the capture size, so one that refuses
    // that size yields null and openVideo reports it.
    const std::optional<Compressor> compressor = LocateCompressor(code, CompressorTarget{DibLayout{size.width(), size.height(), 24, {}}});
    return compressor ? compressor->codec : nullptr;
}

// Raw video is stored as BGR24. An encoder that lists no formats gets YUV420P; otherwise
// libavcodec picks the listed format that loses least against YUV422P.
AVPixelFormat encoderFormat(const AVCodec* codec)
{
    if (codec->id == AV_CODEC_ID_RAWVIDEO)
        return AV_PIX_FMT_BGR24;
    const AVPixelFormat* formats = codec->pix_fmts;
    if (!formats)
        return AV_PIX_FMT_YUV420P;
    return avcodec_find_best_pix_fmt_of_list(formats, AV_PIX_FMT_YUV422P, 0, nullptr);
}

} // namespace

QString CaptureRecorder::failure(int code) const
{
    return path_ + QStringLiteral(": ") + ffmpeg::errorText(code);
}

QString CaptureRecorder::open(const RecordingSettings& settings, QSize size, std::optional<RecorderAudio> audio)
{
    path_ = settings.path;
    // The file's rate is held to 1…30 frames per second: a request of 60 records at 30, one of 0
    // at 1. The pacer and the encoder's time base both use this clamped value.
    rate_ = std::clamp(settings.frameRate, 1, 30);
    pacer_ = FramePacer(rate_);
    // A live recording cannot be made again: after a kill it is offered back.
    if (const int error = file_.open(path_, TemporaryKind::Recording); error != 0)
        return failure(AVERROR(error));
    int result = ffmpeg::makeOutputFormatContext("avi", muxer_);
    if (result >= 0)
        result = io_.open(file_.path());
    if (result < 0)
        return failure(result);
    // The muxer writes through io_ instead of opening a file of its own, and the flag marks that
    // I/O context as the caller's.
    muxer_->pb = io_.context();
    muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Every stream must exist before avformat_write_header, so video (stream 0) and then sound
    // (stream 1) are added first; an error from either leaves the header unwritten.
    if (QString error = openVideo(settings, size); !error.isEmpty())
        return error;
    if (audio)
        if (QString error = openAudio(*audio); !error.isEmpty())
            return error;
    if ((result = avformat_write_header(muxer_.get(), nullptr)) < 0)
        return failure(result);
    return {};
}

QString CaptureRecorder::openVideo(const RecordingSettings& settings, QSize size)
{
    const AVCodec* codec = encoderFor(settings.compressor, size);
    if (!codec)
        return path_ + QStringLiteral(": the compressor %1 does not take %2x%3 pictures")
                           .arg(settings.compressor).arg(size.width()).arg(size.height());
    encoder_ = ffmpeg::makeCodecContext(codec);
    picture_ = ffmpeg::makeFrame();
    video_ = avformat_new_stream(muxer_.get(), nullptr);
    // packet_ is made together with the object, so it is checked here alongside the new encoder,
    // frame and stream.
    if (!encoder_ || !picture_ || !packet_ || !video_)
        return failure(AVERROR(ENOMEM));
    encoder_->width = size.width();
    encoder_->height = size.height();
    encoder_->pix_fmt = encoderFormat(codec);
    encoder_->time_base = AVRational{1, rate_};
    encoder_->framerate = AVRational{rate_, 1};
    encoder_->gop_size = rate_;   // a key frame every second
    encoder_->max_b_frames = 0;   // one frame per AVI sample, in display order
    // MJPEG carries full-range YUV; the same range is handed to the scaler in addVideo so the
    // converted pixels match it.
    if (codec->id == AV_CODEC_ID_MJPEG)
        encoder_->color_range = AVCOL_RANGE_JPEG;
    ApplyQuality(encoder_.get(), kCaptureQuality);
    // Each chosen compressor setting is passed by name to the encoder's private options before
    // avcodec_open2, so it is in force when the encoder opens.
    for (auto it = settings.settings.begin(); it != settings.settings.end(); ++it)
        av_opt_set(encoder_->priv_data, it.key().toUtf8().constData(), it.value().toUtf8().constData(), 0);
    int result = avcodec_open2(encoder_.get(), codec, nullptr);
    if (result >= 0)
        result = avcodec_parameters_from_context(video_->codecpar, encoder_.get());
    if (result < 0)
        return failure(result);
    // The FourCC is set after the parameters are copied from the encoder, because that copy would
    // overwrite the tag.
    if (!settings.compressor.isEmpty())
        video_->codecpar->codec_tag = FourCCFromText(settings.compressor);
    video_->time_base = encoder_->time_base;
    video_->avg_frame_rate = encoder_->framerate;
    picture_->format = encoder_->pix_fmt;
    picture_->width = size.width();
    picture_->height = size.height();
    // The reused picture gets its buffers only once its format and size are set; addVideo scales
    // every input into it.
    result = av_frame_get_buffer(picture_.get(), 0);
    return result < 0 ? failure(result) : QString();
}

QString CaptureRecorder::openAudio(const RecorderAudio& audio)
{
    audio_ = avformat_new_stream(muxer_.get(), nullptr);
    if (!audio_)
        return failure(AVERROR(ENOMEM));
    // Only mono or stereo is stored, and the resampler in addAudio is built to produce this
    // channel count.
    audioChannels_ = std::clamp(audio.channels, 1, 2);
    AVCodecParameters* parameters = audio_->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters->sample_rate = audio.sampleRate;
    av_channel_layout_default(&parameters->ch_layout, audioChannels_);
    parameters->bits_per_coded_sample = 16;
    // A sample frame takes two bytes per channel: stereo at 44,100 Hz gives a block of 4 bytes and
    // 44,100 × 16 × 2 = 1,411,200 bits per second.
    parameters->block_align = 2 * audioChannels_;
    parameters->bit_rate = int64_t(audio.sampleRate) * 16 * audioChannels_;
    // With a time base of one sample, a packet's pts is the count of samples written before it.
    audio_->time_base = AVRational{1, audio.sampleRate};
    return {};
}

int CaptureRecorder::write(AVPacket* packet, AVStream* stream, AVRational from)
{
    packet->stream_index = stream->index;
    // Timestamps are rescaled because the muxer may have changed the stream's time base while
    // writing the header.
    av_packet_rescale_ts(packet, from, stream->time_base);
    return av_interleaved_write_frame(muxer_.get(), packet);   // takes the payload
}

int CaptureRecorder::encode(AVFrame* frame)
{
    // A null frame starts draining, which lets finish() get every held packet out. The loop
    // returns 0 at EAGAIN (more input needed) or EOF (drained), and otherwise the first error.
    int result = avcodec_send_frame(encoder_.get(), frame);
    while (result >= 0) {
        result = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result >= 0)
            result = write(packet_.get(), video_, encoder_->time_base);
    }
    return result;
}

QString CaptureRecorder::addVideo(const AVFrame* frame, int64_t time)
{
    // The last frame slot this picture fills; before nextIndex_ when it fills none.
    const int64_t index = nextIndex_ + pacer_.take(time) - 1;
    if (index < nextIndex_) {
        ++counts_.skipped;   // the file's rate is lower than the device's: this one is not needed
        return {};
    }
    // Every slot from nextIndex_ to index gets this picture. With nextIndex_ 10 and a pacer answer
    // of 3, index is 12: slots 10 to 12 are filled, two count as repeated and three as written.
    counts_.repeated += std::max<int64_t>(0, index - nextIndex_);
    const ScalerTarget target{picture_->width, picture_->height, AVPixelFormat(picture_->format),
                              encoder_->color_range == AVCOL_RANGE_JPEG};
    const bool scalable = PrepareFrameScaler(scale_, frame, target, SWS_BICUBIC);
    // The picture is made writable before scaling into it, since the encoder may still hold a
    // reference to the buffers it was last given.
    int result = scalable ? av_frame_make_writable(picture_.get()) : AVERROR(EINVAL);
    if (result >= 0)
        result = sws_scale(scale_.get(), frame->data, frame->linesize, 0, frame->height, picture_->data,
                           picture_->linesize);
    // A picture that comes late stands for the frames it missed as well.
    for (; result >= 0 && nextIndex_ <= index; ++nextIndex_) {
        // The pts is the slot number, which in the 1/rate time base is the slot's time in the
        // file.
        picture_->pts = nextIndex_;
        result = encode(picture_.get());
        ++counts_.written;
    }
    return result < 0 ? failure(result) : QString();
}

QString CaptureRecorder::addAudio(const AVFrame* frame)
{
    // Sound that arrives before the first picture is written is dropped, so the file's sound
    // starts together with its video.
    if (!audio_ || nextIndex_ == 0)
        return {};
    // The resampler is built on the first frame's layout, format and rate, and converts to
    // interleaved 16-bit samples at the stream's rate and channel count.
    if (!resample_) {
        AVChannelLayout out{};
        av_channel_layout_default(&out, audioChannels_);
        AVChannelLayout in{};
        av_channel_layout_copy(&in, &frame->ch_layout);
        resample_ = ffmpeg::makeResampleContext(&out, AV_SAMPLE_FMT_S16, audio_->codecpar->sample_rate, &in,
                                                AVSampleFormat(frame->format), frame->sample_rate);
        av_channel_layout_uninit(&in);
        if (!resample_)
            return failure(AVERROR(EINVAL));
    }
    // swr_get_out_samples gives an upper bound for this input plus what the resampler holds. The
    // packet is allocated for that bound and later cut to the samples actually converted.
    const int capacity = swr_get_out_samples(resample_.get(), frame->nb_samples);
    if (capacity <= 0)
        return {};
    const int bytesPerSample = 2 * audioChannels_;
    ffmpeg::Packet packet = ffmpeg::makePacket();
    int result = packet ? av_new_packet(packet.get(), capacity * bytesPerSample) : AVERROR(ENOMEM);
    uint8_t* out = result >= 0 ? packet->data : nullptr;
    if (result >= 0)
        result = swr_convert(resample_.get(), &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                             frame->nb_samples);
    // Zero converted samples means the resampler kept them buffered, so nothing is written and no
    // error is reported.
    if (result <= 0)
        return result < 0 ? failure(result) : QString();
    packet->size = result * bytesPerSample;
    // PCM has no reordering, so pts and dts are both the running sample count, which then advances
    // by this packet's samples.
    packet->pts = packet->dts = nextSample_;
    packet->duration = result;
    nextSample_ += result;
    result = write(packet.get(), audio_, audio_->time_base);
    return result < 0 ? failure(result) : QString();
}

QString CaptureRecorder::finish()
{
    // A second call returns here, because the muxer is released below.
    if (!muxer_)
        return {};
    int result = encoder_ ? encode(nullptr) : 0;
    // The trailer is written and the I/O closed even after a failed flush. The first error is kept
    // while the later steps still run.
    const int trailer = av_write_trailer(muxer_.get());
    if (result >= 0)
        result = trailer;
    const int closed = io_.close();
    if (result >= 0)
        result = closed;
    muxer_.reset();
    if (result < 0)
        return failure(result);
    // The file is committed only after every earlier step succeeded; a failure above leaves it
    // uncommitted.
    if (const int error = file_.tryCommit(); error != 0)
        return failure(AVERROR(error));
    return {};
}
