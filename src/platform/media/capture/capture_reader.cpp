/*
 * Opens a libavdevice input by its format name, picks the best stream of the requested type and
 * opens a decoder for it. Each read() then reads one packet and hands every decoded frame, with a
 * time in 100 ns units, to a callback. open() must succeed before read(), formatName() or
 * parameters() are used. stream_, decoder_ and the packet and frame buffers are reused across
 * reads. Inputs that are not devices are paced: each frame waits until its time has passed since
 * open. Devices are opened non-blocking, and the stop flag can interrupt them.
 */
#include "platform/media/capture/capture_reader.h"

#include <array>
#include <mutex>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/pixdesc.h>
}

namespace {

// FfmpegInputFormat searches by FourCC and formatName by FFmpeg name. The first match wins, so
// "yuv420p" is always shown as "I420", while both RGB3 and BGR3 are shown as "RGB24".
struct FormatName {
    const char* v4l2;     // the device's FourCC
    const char* ffmpeg;   // pixel format or codec name
    const char* shown;    // the name a capture format is known by
};

constexpr std::array kFormatNames{
    FormatName{"YUYV", "yuyv422", "YUY2"}, FormatName{"UYVY", "uyvy422", "UYVY"},
    FormatName{"MJPG", "mjpeg", "MJPG"},   FormatName{"YU12", "yuv420p", "I420"},
    FormatName{"YV12", "yuv420p", "YV12"}, FormatName{"NV12", "nv12", "NV12"},
    FormatName{"RGB3", "rgb24", "RGB24"},  FormatName{"BGR3", "bgr24", "RGB24"},
    FormatName{"GREY", "gray", "Y800"},    FormatName{"H264", "h264", "H264"},
};

// libavformat calls this during blocking operations, and a nonzero result aborts them. The flag is
// read through a pointer kept in the context, so it must outlive the reader's use of it.
int interrupted(void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; }

bool isDevice(const QString& format)
{
    return format != QLatin1String("lavfi") && !format.isEmpty();
}

// Only the choices that are given become options; an invalid size, an unknown FourCC, a rate of 0
// or less, or a negative input leaves the device's default.
void setRequest(ffmpeg::Dictionary& options, const CaptureRequest& request)
{
    if (request.size.isValid())
        options.set("video_size", QStringLiteral("%1x%2").arg(request.size.width()).arg(request.size.height()).toUtf8());
    if (const QString format = FfmpegInputFormat(request.pixelFormat); !format.isEmpty())
        options.set("input_format", format.toUtf8());
    if (request.frameRate > 0)
        options.set("framerate", QByteArray::number(request.frameRate));
    if (request.input >= 0)
        options.set("channel", QByteArray::number(request.input));
}

} // namespace

QString FfmpegInputFormat(const QString& v4l2Code)
{
    for (const FormatName& name : kFormatNames)
        if (v4l2Code == QLatin1String(name.v4l2))
            return QString::fromLatin1(name.ffmpeg);
    return {};
}

QString CaptureReader::open(const CaptureInput& input, const QString& name, const CaptureRequest& request,
                            AVMediaType type, const std::atomic<bool>* stop)
{
    // Devices must be registered before any lookup; call_once does this once per process, even
    // from several threads.
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const auto failure = [&](int code) { return name + QStringLiteral(": ") + ffmpeg::errorText(code); };

    const AVInputFormat* format = av_find_input_format(input.format.toUtf8().constData());
    if (!format)
        return name + QStringLiteral(": this system cannot read %1 inputs").arg(input.format);
    context_.reset(avformat_alloc_context());
    // packet_ and frame_ are allocated when the reader is built; a null here means that allocation
    // failed.
    if (!context_ || !packet_ || !frame_)
        return failure(AVERROR(ENOMEM));
    context_->interrupt_callback = {&interrupted, const_cast<std::atomic<bool>*>(stop)};
    paced_ = !isDevice(input.format);
    if (!paced_)
        context_->flags |= AVFMT_FLAG_NONBLOCK;   // a silent camera must not hold up stopping
    ffmpeg::Dictionary options;
    if (type == AVMEDIA_TYPE_VIDEO)
        setRequest(options, request);
    // On failure avformat_open_input frees the context and nulls the pointer, so ownership is
    // handed over first and taken back afterwards.
    AVFormatContext* opened = context_.release();
    int result = avformat_open_input(&opened, input.url.toUtf8().constData(), format, options.slot());
    context_.reset(opened);
    if (result < 0)
        return failure(result);
    result = av_find_best_stream(context_.get(), type, -1, -1, nullptr, 0);
    if (result < 0)
        return failure(result);
    stream_ = context_->streams[result];
    const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!codec)
        return failure(AVERROR_DECODER_NOT_FOUND);
    decoder_ = ffmpeg::makeCodecContext(codec);
    if (!decoder_)
        return failure(AVERROR(ENOMEM));
    result = avcodec_parameters_to_context(decoder_.get(), stream_->codecpar);
    if (result >= 0) {
        // Tells the decoder the time base that packet timestamps are in.
        decoder_->pkt_timebase = stream_->time_base;
        result = avcodec_open2(decoder_.get(), codec, nullptr);
    }
    // Paced waits and times without a timestamp both count from this moment.
    start_ = CaptureClock::now();
    return result < 0 ? failure(result) : QString();
}

QString CaptureReader::formatName() const
{
    const AVCodecParameters* parameters = stream_->codecpar;
    // Raw video is named by its pixel format, compressed video by its codec: raw yuyv422 gives
    // "YUY2", and an unlisted codec such as hevc gives "HEVC".
    const char* name = parameters->codec_id == AV_CODEC_ID_RAWVIDEO
                           ? av_get_pix_fmt_name(AVPixelFormat(parameters->format))
                           : avcodec_get_name(parameters->codec_id);
    if (!name)
        return {};
    for (const FormatName& known : kFormatNames)
        if (qstrcmp(name, known.ffmpeg) == 0)
            return QString::fromLatin1(known.shown);
    return QString::fromLatin1(name).toUpper();
}

int64_t CaptureReader::frameTime(const AVFrame* frame)
{
    const int64_t pts = frame->best_effort_timestamp;
    // Without a timestamp, the time is the wall time since open, converted from nanoseconds to 100
    // ns units.
    if (pts == AV_NOPTS_VALUE)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(CaptureClock::now() - start_).count() / 100;
    // The first timestamp becomes zero. With a time base of 1/1000, a pts 500 after the first
    // gives 5,000,000.
    if (firstPts_ == AV_NOPTS_VALUE)
        firstPts_ = pts;
    return av_rescale_q(pts - firstPts_, stream_->time_base, AVRational{1, 10'000'000});
}

int CaptureReader::read(const Wait& wait, const Take& take)
{
    // Errors are returned unchanged, including EAGAIN from a non-blocking device that has nothing
    // yet.
    int result = av_read_frame(context_.get(), packet_.get());
    if (result < 0)
        return result;
    // The guard releases the packet on every return path below.
    ffmpeg::PacketUnref unref(packet_.get());
    if (packet_->stream_index != stream_->index)
        return 0;
    result = avcodec_send_packet(decoder_.get(), packet_.get());
    if (result == AVERROR_INVALIDDATA)
        return 0;   // a damaged picture from the device: skip it, as a viewer would
    // Drains every frame this packet yields; EAGAIN means the decoder needs the next packet.
    while (result >= 0) {
        result = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (result == AVERROR(EAGAIN))
            return 0;
        if (result < 0)
            break;
        const int64_t time = frameTime(frame_.get());
        // time / 10 turns 100 ns units into microseconds; a false wait means stopping.
        if (paced_ && !wait(start_ + std::chrono::microseconds(time / 10)))
            return AVERROR_EXIT;
        take(frame_.get(), time);
        // The frame is released before the next receive reuses it.
        av_frame_unref(frame_.get());
    }
    // Damaged data from the decoder is skipped like a damaged packet; AVERROR_EOF or any other
    // error ends the input.
    return result == AVERROR_INVALIDDATA ? 0 : result;
}
