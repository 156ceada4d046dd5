#include "platform/media/media_decoder.h"

#include "platform/error.h"
#include "platform/media/media_time.h"
#include "platform/media/scaler_format.h"
#include "platform/regular_file.h"

#include <QFile>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int64_t kNoTarget = std::numeric_limits<int64_t>::min();
// How long one blocking read may take before it is abandoned.
constexpr std::chrono::seconds kReadTimeout{15};
// A decoder that keeps failing on one stream is given up after this many errors in a row.
constexpr int kMaxConsecutiveErrors = 200;
// Without an index that reaches the target, decoding forward is preferred
// over a seek for targets this close (media time).
constexpr int64_t kForwardReach = 3 * kMediaTimePerSecond;
// A frame's start computed from the frame rate and rounded up to 100 ns can
// still lie a unit before the stream's own start of that frame when the two
// round differently, so a target one unit short still belongs to the frame. Any more
// would move a typed time into the next frame: 0.1 s lies in frame 2 of a
// 29.97 fps clip, whose frame 3 starts only 0.1 ms later.
constexpr int64_t kSeekTolerance = 1; // 100 ns

int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void fail(const QString& path, int code)
{
    throw KelvaraError(path + QStringLiteral(": ") + ffmpeg::errorText(code));
}

int64_t frameDuration(const AVFrame* frame)
{
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}

bool stampsSomePicturesOnly(const AVInputFormat* format)
{
    return format && (strcmp(format->name, "mpeg") == 0 || strcmp(format->name, "mpegts") == 0);
}

ffmpeg::CodecContext openDecoder(const QString& path, const AVStream* stream, bool threaded)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(path, AVERROR_DECODER_NOT_FOUND);
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!context)
        fail(path, AVERROR(ENOMEM));
    int result = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (result < 0)
        fail(path, result);
    context->pkt_timebase = stream->time_base;
    context->max_pixels = kMaxFramePixels;
    if (threaded) {
        context->thread_count = 0; // one per core
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        fail(path, result);
    return context;
}

} // namespace

MediaDecoder::MediaDecoder(const QString& path)
{
    RequireRegularFile(path);
    format_.reset(avformat_alloc_context());
    if (!format_)
        fail(path, AVERROR(ENOMEM));
    format_->interrupt_callback = AVIOInterruptCB{&MediaDecoder::interruptCallback, this};
    armDeadline(kReadTimeout);
    // Always a file: a name such as "pipe:0" or "concat:a|b" must not be
    // taken as one of libavformat's protocols.
    int result = ffmpeg::openInputFormatContext(QFile::encodeName("file:" + path).constData(), format_);
    if (result < 0)
        fail(path, result);
    armDeadline(kReadTimeout);
    result = avformat_find_stream_info(format_.get(), nullptr);
    if (result < 0)
        fail(path, result);
    // Program and transport streams stamp only the packets a picture starts
    // in; libavformat guesses the others' times from the packets before
    // them, and guesses differently after a seek than while reading on. Left
    // unstamped, they are placed by our own rule (see ptsOf). Only from here
    // on: the stream's start and length were measured with the guesses, and
    // the packets read for that are dropped.
    if (stampsSomePicturesOnly(format_->iformat)) {
        format_->flags |= AVFMT_FLAG_NOFILLIN;
        av_seek_frame(format_.get(), -1, 0, AVSEEK_FLAG_BYTE);
    }

    const int videoIndex = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0)
        fail(path, videoIndex);
    videoStream_ = format_->streams[videoIndex];
    const AVCodecParameters* parameters = videoStream_->codecpar;
    if (int64_t(parameters->width) * parameters->height > kMaxFramePixels || parameters->width < 0
        || parameters->height < 0)
        throw KelvaraError(path + QStringLiteral(": the video frame size is out of bounds"));
    video_ = openDecoder(path, videoStream_, true);
    size_t matrixSize = 0;
    const uint8_t* matrix = av_stream_get_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
    if (matrix && matrixSize >= 9 * sizeof(int32_t))
        orientation_ = OrientationOfDisplayMatrix(reinterpret_cast<const int32_t*>(matrix));

    const int audioIndex = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex >= 0) {
        try {
            audio_ = openDecoder(path, format_->streams[audioIndex], false);
            audioStream_ = format_->streams[audioIndex];
        } catch (const KelvaraError&) {
            // A sound track we cannot decode leaves the video silent.
        }
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (format_->streams[i] != videoStream_ && format_->streams[i] != audioStream_)
            format_->streams[i]->discard = AVDISCARD_ALL;

    // Media time 0 is the first frame shown, whatever the container's own origin.
    startTs_ = videoStream_->start_time != AV_NOPTS_VALUE ? videoStream_->start_time : 0;
    // A video none of whose first pictures decodes (a header claiming a size
    // its codec refuses, say) is refused here, where the caller can say so,
    // rather than played as a blank picture.
    if (!readFrame(pending_.get(), kNoTarget))
        throw KelvaraError(path + QStringLiteral(": no picture in it can be decoded"));
    if (stampOf(pending_.get()) != AV_NOPTS_VALUE) {
        startTs_ = stampOf(pending_.get());
        pendingValid_ = true;
    }
    if (videoStream_->duration > 0)
        duration_ = toMediaTime(videoStream_->duration, videoStream_->time_base);
    else if (format_->duration > 0)
        duration_ = toMediaTime(format_->duration, AVRational{1, AV_TIME_BASE});
    if (format_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM)
        measureDuration();
}

MediaDecoder::~MediaDecoder() = default;

// Streams without a stated length (program streams, for one) only have an
// estimate: decode the last frames to learn where the video really ends,
// then return to the first frame.
void MediaDecoder::measureDuration()
{
    const int64_t estimateTs = startTs_ + fromMediaTime(duration_, videoStream_->time_base);
    if (!pendingValid_ || !seekBackTo(estimateTs))
        return;
    int64_t lastTs = ptsOf(pending_.get());
    // Program streams need not stamp every frame: an unstamped one follows the last.
    while (readFrame(pending_.get(), kNoTarget)) {
        const int64_t pts = stampOf(pending_.get());
        lastTs = pts != AV_NOPTS_VALUE ? std::max(lastTs, pts) : lastTs + frameDurationTs();
    }
    duration_ = std::max(duration_, toMediaTime(lastTs + frameDurationTs() - startTs_, videoStream_->time_base));
    pendingValid_ = seekTo(std::numeric_limits<int64_t>::min()) && readFrame(pending_.get(), kNoTarget);
}

int MediaDecoder::interruptCallback(void* opaque)
{
    const auto* self = static_cast<const MediaDecoder*>(opaque);
    const int64_t deadline = self->deadline_.load();
    return self->aborted_.load() || (deadline != 0 && steadyNow() > deadline) ? 1 : 0;
}

void MediaDecoder::armDeadline(std::chrono::seconds seconds)
{
    deadline_ = steadyNow() + std::chrono::duration_cast<std::chrono::nanoseconds>(seconds).count();
}

QSize MediaDecoder::frameSize() const
{
    const QSize stored(video_->width, video_->height);
    return OrientedSize(SquarePixelSize(stored, sampleAspect(nullptr), kMaxFramePixels), orientation_);
}

AudioFormat MediaDecoder::audioSourceFormat() const
{
    if (!audio_)
        return {};
    return AudioFormat{audio_->sample_rate, audio_->ch_layout.nb_channels};
}

void MediaDecoder::setAudioOutput(AudioFormat format, AudioSink sink)
{
    audioFormat_ = format;
    audioSink_ = std::move(sink);
    resample_.reset();
}

// The average rate first: for a constant-rate stream it is the rate the file
// was made at (30000/1001 in an AVI, whose header states it as rate/scale),
// while the "real base" rate may be a multiple of it (field-coded streams).
AVRational MediaDecoder::streamRate() const
{
    AVRational rate = videoStream_->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = videoStream_->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return AVRational{0, 1};
    return rate;
}

FrameRate MediaDecoder::frameRate() const
{
    const AVRational rate = streamRate();
    return FrameRate{rate.num, rate.den};
}

int64_t MediaDecoder::frameDurationTs() const
{
    const AVRational rate = streamRate();
    if (rate.num <= 0)
        return 0;
    return av_rescale_q(1, av_inv_q(rate), videoStream_->time_base);
}

// A picture's own time. Where only some pictures are stamped, the decoder's
// best guess for the others would be the decoding time of whatever packet
// was sent last, which is another picture's.
int64_t MediaDecoder::stampOf(const AVFrame* frame) const
{
    return format_->flags & AVFMT_FLAG_NOFILLIN ? frame->pts : frame->best_effort_timestamp;
}

int64_t MediaDecoder::ptsOf(const AVFrame* frame) const
{
    if (const int64_t stamp = stampOf(frame); stamp != AV_NOPTS_VALUE)
        return stamp;
    if (lastPts_ != AV_NOPTS_VALUE)
        return lastPts_ + frameDurationTs();
    return startTs_;
}

int64_t MediaDecoder::framePosition() const
{
    return currentValid_ ? toMediaTime(lastPts_ - startTs_, videoStream_->time_base) : 0;
}

int64_t MediaDecoder::positionWithin(int64_t target) const
{
    const int64_t start = framePosition();
    if (!currentValid_ || target < start)
        return start;
    const int64_t ticks = frameDuration(current_.get()) > 0 ? frameDuration(current_.get()) : frameDurationTs();
    const int64_t endTs = pendingValid_ ? ptsOf(pending_.get()) : lastPts_ + ticks;
    const int64_t end = toMediaTime(endTs - startTs_, videoStream_->time_base);
    return endTs > lastPts_ && target >= end ? start : target;
}

bool MediaDecoder::readFrame(AVFrame* frame, int64_t targetTs)
{
    const int64_t frameTicks = frameDurationTs();
    int errors = 0;
    for (;;) {
        const int received = avcodec_receive_frame(video_.get(), frame);
        if (received == 0) {
            if (int64_t(frame->width) * frame->height > kMaxFramePixels || frame->width <= 0
                || frame->height <= 0) {
                av_frame_unref(frame);
                return false;
            }
            if (stampOf(frame) != AV_NOPTS_VALUE) {
                anchored_ = true;
            } else if (!anchored_) {
                av_frame_unref(frame); // no stamped picture before it since the seek: its time is unknown
                continue;
            }
            return true;
        }
        if (received == AVERROR_EOF || aborted_)
            return false;
        if (received != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveErrors)
            return false;
        if (received != AVERROR(EAGAIN))
            continue;
        if (inputDone_)
            return false;

        armDeadline(kReadTimeout);
        if (av_read_frame(format_.get(), packet_.get()) < 0) {
            inputDone_ = true;
            avcodec_send_packet(video_.get(), nullptr); // drain the frames still inside
            continue;
        }
        const ffmpeg::PacketUnref unref(packet_.get());
        if (audioStream_ && packet_->stream_index == audioStream_->index) {
            if (targetTs == kNoTarget)
                handleAudioPacket(packet_.get());
            continue;
        }
        if (packet_->stream_index != videoStream_->index)
            continue;
        if (probeLimitTs_ != kNoTarget && packet_->dts != AV_NOPTS_VALUE && packet_->dts > probeLimitTs_)
            return false; // well past the target without a picture: this seek landed too late
        // A frame at least two frame times before the target cannot be the
        // target's frame: if nothing refers to it, it need not be decoded.
        const int64_t ticks = packet_->duration > 0 ? packet_->duration : frameTicks;
        // Not where unstamped pictures count on every picture before them being seen.
        const bool skippable = targetTs != kNoTarget && packet_->pts != AV_NOPTS_VALUE && ticks > 0
            && packet_->pts + 2 * ticks <= targetTs && !(format_->flags & AVFMT_FLAG_NOFILLIN);
        video_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        const int sent = avcodec_send_packet(video_.get(), packet_.get());
        if (sent < 0 && sent != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveErrors)
            return false;
    }
}

void MediaDecoder::handleAudioPacket(AVPacket* packet)
{
    if (!audioSink_ || !audio_ || audioFormat_.sampleRate <= 0 || audioFormat_.channels <= 0)
        return;
    if (avcodec_send_packet(audio_.get(), packet) < 0)
        return;
    while (avcodec_receive_frame(audio_.get(), audioFrame_.get()) == 0) {
        AVFrame* frame = audioFrame_.get();
        if (!resample_) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, audioFormat_.channels);
            resample_ = ffmpeg::makeResampleContext(&outLayout, AV_SAMPLE_FMT_S16, audioFormat_.sampleRate,
                                                    &frame->ch_layout, AVSampleFormat(frame->format),
                                                    frame->sample_rate);
            if (!resample_) {
                audioSink_ = nullptr; // sound that cannot be converted stays silent
                return;
            }
        }
        const int capacity = swr_get_out_samples(resample_.get(), frame->nb_samples);
        if (capacity <= 0)
            continue;
        QByteArray pcm(qsizetype(capacity) * audioFormat_.channels * 2, Qt::Uninitialized);
        uint8_t* out[] = {reinterpret_cast<uint8_t*>(pcm.data())};
        const int converted = swr_convert(resample_.get(), out, capacity,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted <= 0)
            continue;
        pcm.truncate(qsizetype(converted) * audioFormat_.channels * 2);
        const int64_t pts = frame->best_effort_timestamp;
        const int64_t position = pts == AV_NOPTS_VALUE
            ? -1
            : toMediaTime(pts, audioStream_->time_base) - toMediaTime(startTs_, videoStream_->time_base);
        audioSink_(pcm, position);
    }
}

bool MediaDecoder::next()
{
    if (!pendingValid_ && !readFrame(pending_.get(), kNoTarget))
        return false;
    std::swap(current_, pending_);
    pendingValid_ = false;
    currentValid_ = true;
    lastPts_ = ptsOf(current_.get());
    pictureValid_ = false;
    return true;
}

bool MediaDecoder::canDecodeForwardTo(int64_t targetTs) const
{
    if (!currentValid_ || targetTs < lastPts_)
        return false;
    const int entries = avformat_index_get_entries_count(videoStream_);
    const AVIndexEntry* last = entries > 0 ? avformat_index_get_entry(videoStream_, entries - 1) : nullptr;
    if (last && last->timestamp >= targetTs) {
        const int key = av_index_search_timestamp(videoStream_, targetTs, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* entry = key >= 0 ? avformat_index_get_entry(videoStream_, key) : nullptr;
        return !entry || entry->timestamp <= lastPts_;
    }
    return toMediaTime(targetTs - lastPts_, videoStream_->time_base) <= kForwardReach;
}

bool MediaDecoder::seekBackTo(int64_t targetTs)
{
    // Containers without a key-frame index may land after the key frame the
    // target needs, or on frames that cannot be decoded: go further back
    // until the first decoded frame is not beyond the target.
    const int64_t second = fromMediaTime(kMediaTimePerSecond, videoStream_->time_base);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int64_t seekTs = attempt == 0 ? targetTs : targetTs - (second << (attempt - 1));
        const bool fromStart = seekTs <= startTs_ - second;
        if (!seekTo(fromStart ? std::numeric_limits<int64_t>::min() : seekTs))
            return false;
        probeLimitTs_ = fromStart ? kNoTarget : targetTs + second;
        const bool decoded = readFrame(pending_.get(), targetTs);
        probeLimitTs_ = kNoTarget;
        pendingValid_ = decoded;
        if (fromStart || (decoded && ptsOf(pending_.get()) <= targetTs))
            return decoded;
    }
    return seekTo(std::numeric_limits<int64_t>::min()) && (pendingValid_ = readFrame(pending_.get(), targetTs));
}

bool MediaDecoder::seekTo(int64_t seekTs)
{
    armDeadline(kReadTimeout);
    const int64_t first = avformat_index_get_entries_count(videoStream_) > 0
        ? avformat_index_get_entry(videoStream_, 0)->timestamp
        : startTs_;
    if (av_seek_frame(format_.get(), videoStream_->index, std::max(seekTs, first), AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(format_.get(), -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(video_.get());
    if (audio_)
        avcodec_flush_buffers(audio_.get());
    currentValid_ = pendingValid_ = inputDone_ = false;
    lastPts_ = AV_NOPTS_VALUE;
    // From the start, an unstamped first picture is the first one; anywhere
    // else the pictures before the next stamp cannot be placed.
    anchored_ = seekTs == std::numeric_limits<int64_t>::min();
    return true;
}

bool MediaDecoder::decodeUntil(int64_t targetTs)
{
    for (;;) {
        if (!pendingValid_) {
            if (!readFrame(pending_.get(), targetTs))
                break;
            pendingValid_ = true;
        }
        const int64_t pendingPts = ptsOf(pending_.get());
        if (currentValid_ && pendingPts > targetTs)
            break;
        std::swap(current_, pending_);
        pendingValid_ = false;
        currentValid_ = true;
        lastPts_ = pendingPts;
        pictureValid_ = false;
        const int64_t ticks = frameDuration(current_.get());
        if (ticks > 0 && lastPts_ + ticks > targetTs)
            break;
    }
    return currentValid_;
}

bool MediaDecoder::seek(int64_t target)
{
    const int64_t targetTs
        = startTs_ + fromMediaTime(std::max<int64_t>(target, 0) + kSeekTolerance, videoStream_->time_base);
    if (currentValid_ && targetTs >= lastPts_ && pendingValid_ && ptsOf(pending_.get()) > targetTs)
        return true; // already showing the target's frame
    if (!canDecodeForwardTo(targetTs) && !seekBackTo(targetTs))
        return false;
    return decodeUntil(targetTs);
}

QImage MediaDecoder::picture()
{
    if (!currentValid_)
        return {};
    if (pictureValid_)
        return picture_;
    AVFrame* frame = current_.get();
    const QSize square = SquarePixelSize(QSize(frame->width, frame->height), sampleAspect(frame), kMaxFramePixels);
    const QImage stored = ScaleFrameToImage(scale_, frame, square, QImage::Format_RGB888, SWS_BICUBIC);
    if (stored.isNull())
        return {};
    picture_ = Oriented(stored, orientation_);
    pictureValid_ = true;
    return picture_;
}

// The container's ratio where it states one, else the codec's for this frame.
AVRational MediaDecoder::sampleAspect(AVFrame* frame) const
{
    return av_guess_sample_aspect_ratio(format_.get(), videoStream_, frame);
}
