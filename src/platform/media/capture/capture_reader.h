#pragma once
// CaptureReader: one libavdevice (or libavfilter) input, opened for its
// video or its sound and decoded. Inputs that are not devices (a lavfi graph,
// a file) make pictures as fast as they are asked for; the reader holds
// those back to their timestamps so that they arrive as a camera's would.
//
// Internal to the media layer; used by one thread at a time.
#include "platform/media/capture/live_capture.h"
#include "platform/media/ffmpeg_raii.h"

#include <atomic>
#include <chrono>
#include <functional>

using CaptureClock = std::chrono::steady_clock;

class CaptureReader {
public:
    // Waits until the time given or until the feed stops; false when stopping.
    using Wait = std::function<bool(CaptureClock::time_point)>;
    // Receives each decoded frame and its time (100 ns units since the first frame).
    using Take = std::function<void(AVFrame* frame, int64_t time)>;

    // Opens `input` for its first stream of `type`. `stop` ends blocking reads.
    // Empty text, or "<name>: <cause>".
    QString open(const CaptureInput& input, const QString& name, const CaptureRequest& request, AVMediaType type,
                 const std::atomic<bool>* stop);

    // Reads one packet and hands its decoded frames to `take`. 0, AVERROR(EAGAIN)
    // when the device has nothing yet, or the error that ended the input
    // (AVERROR_EOF when a stand-in ran out).
    int read(const Wait& wait, const Take& take);

    const AVCodecContext* decoder() const { return decoder_.get(); }
    const AVCodecParameters* parameters() const { return stream_->codecpar; }
    // "YUY2", "MJPG", "I420", ...: the name of what the device delivers.
    QString formatName() const;

private:
    int64_t frameTime(const AVFrame* frame);

    ffmpeg::InputFormatContext context_;
    ffmpeg::CodecContext decoder_;
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    ffmpeg::Frame frame_ = ffmpeg::makeFrame();
    AVStream* stream_ = nullptr;
    bool paced_ = false;
    int64_t firstPts_ = AV_NOPTS_VALUE;
    CaptureClock::time_point start_;
};

// The FFmpeg names of a V4L2 FourCC for the input_format option ("YUYV" →
// "yuyv422", "MJPG" → "mjpeg"); empty when there is none.
QString FfmpegInputFormat(const QString& v4l2Code);
