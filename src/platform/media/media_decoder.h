#pragma once
// MediaDecoder: one media file's video stream (and optionally its audio),
// decoded on the caller's thread. Not thread-safe except abort(); the media
// engine drives one from its own thread.
//
// Positions are media time from the first video frame. seek() is exact: the
// picture afterwards is the frame whose presentation interval contains the
// target. It decodes forward from the current frame when no key frame lies
// between it and the target, and seeks back to a key frame otherwise;
// frames that cannot be the target are skipped without decoding where the
// codec allows, and only kept frames are converted to RGB.
#include "platform/media/audio_format.h"
#include "platform/media/display_geometry.h"
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/frame_rate.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

// Refused above this many pixels per frame: nothing is allocated for it.
constexpr int64_t kMaxFramePixels = 8192LL * 8192LL;


class MediaDecoder {
public:
    // Opens the file and its best video stream; throws KelvaraError with
    // FFmpeg's text when that fails or the frame size is out of bounds.
    explicit MediaDecoder(const QString& path);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Length of the video in media time (0 when the file does not say).
    int64_t duration() const { return duration_; }
    // The size pictures are shown at: square pixels, turned upright.
    QSize frameSize() const;
    // The stream's own frame rate (invalid when it states none): frame n of a
    // constant-rate video starts n / rate after the first.
    FrameRate frameRate() const;
    bool hasAudio() const { return audioStream_ != nullptr; }
    AudioFormat audioSourceFormat() const;

    // Exact seek; false when no frame could be decoded.
    bool seek(int64_t target);
    // Advances to the next frame in presentation order; false at the end.
    bool next();
    bool hasFrame() const { return currentValid_; }
    // Media time of the current frame.
    int64_t framePosition() const;
    // `target` when the current frame's presentation interval holds it,
    // otherwise the frame's own media time: a position that always names the
    // picture shown, even after a seek that took the next frame (a target a
    // hair before it) or the last one (a target past the end).
    int64_t positionWithin(int64_t target) const;
    // The current frame as a 24-bit picture as players show it: square
    // pixels, turned and mirrored as the file says (converted once per frame).
    QImage picture();

    // While next() reads ahead, audio is decoded and handed over as PCM of
    // `format` with the media time of its first sample. Empty: audio ignored.
    using AudioSink = std::function<void(const QByteArray& pcm, int64_t position)>;
    void setAudioOutput(AudioFormat format, AudioSink sink);

    // Thread-safe: makes a blocked read return at once; the decoder is unusable afterwards.
    void abort() { aborted_ = true; }

private:
    static int interruptCallback(void* opaque);
    void armDeadline(std::chrono::seconds seconds);
    void measureDuration();
    bool readFrame(AVFrame* frame, int64_t targetTs);
    void handleAudioPacket(AVPacket* packet);
    bool seekBackTo(int64_t targetTs);
    bool seekTo(int64_t seekTs);
    bool decodeUntil(int64_t targetTs);
    bool canDecodeForwardTo(int64_t targetTs) const;
    int64_t stampOf(const AVFrame* frame) const;
    int64_t ptsOf(const AVFrame* frame) const;
    int64_t frameDurationTs() const;
    AVRational streamRate() const;
    AVRational sampleAspect(AVFrame* frame) const;

    // Read by the interrupt callback, so declared (and alive) before the format context.
    std::atomic<bool> aborted_{false};
    std::atomic<int64_t> deadline_{0}; // steady-clock nanoseconds

    ffmpeg::InputFormatContext format_;
    AVStream* videoStream_ = nullptr;
    ffmpeg::CodecContext video_;
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    ffmpeg::Frame current_ = ffmpeg::makeFrame();
    ffmpeg::Frame pending_ = ffmpeg::makeFrame();
    bool currentValid_ = false;
    bool pendingValid_ = false;
    bool inputDone_ = false;
    int64_t startTs_ = 0;
    int64_t duration_ = 0;
    int64_t lastPts_ = AV_NOPTS_VALUE;
    // A picture without a stamp of its own follows the last stamped one by
    // whole frame durations; until a stamped picture has been read since the
    // last seek (or the seek went to the start) there is none to follow.
    bool anchored_ = true;
    int64_t probeLimitTs_ = std::numeric_limits<int64_t>::min();

    ffmpeg::ScaleContext scale_;
    DisplayOrientation orientation_;
    QImage picture_;
    bool pictureValid_ = false;

    AVStream* audioStream_ = nullptr;
    ffmpeg::CodecContext audio_;
    ffmpeg::ResampleContext resample_;
    ffmpeg::Frame audioFrame_ = ffmpeg::makeFrame();
    AudioFormat audioFormat_;
    AudioSink audioSink_;
};
