#pragma once
// CaptureRecorder: the AVI file a live feed is recorded into. Video frames are
// compressed by the chosen compressor (or stored uncompressed) at a constant
// rate: FramePacer says by its time how often each picture goes in, so a late
// picture is repeated and an early one dropped, and the file plays in real
// time. Sound is stored as 16-bit PCM from the first sound after the first
// picture on. libavformat interleaves both by their timestamps.
//
// The file is written under a temporary name beside its final name and
// renamed into place by finish(), so an abandoned recording never leaves a
// half file under the final name nor harms a file that was there.
//
// Internal to the media layer. Not thread-safe: the feed serialises calls.
#include "platform/frame_pacer.h"
#include "platform/media/capture/live_capture.h"
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/avi_muxer.h"
#include "platform/replacing_file.h"

#include <optional>

// The sound the recording takes, as the feed's sound decoder delivers it.
struct RecorderAudio {
    int sampleRate = 0;
    int channels = 0;
};

class CaptureRecorder {
public:
    CaptureRecorder() = default;
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Sets the file up for frames of `size`; empty text, or "<path>: <cause>".
    QString open(const RecordingSettings& settings, QSize size, std::optional<RecorderAudio> audio);

    // Adds a decoded picture taken at `time` (100 ns units, any origin).
    QString addVideo(const AVFrame* frame, int64_t time);
    // Adds decoded sound; ignored until the first picture is in.
    QString addAudio(const AVFrame* frame);

    // Flushes the encoder, writes the index and renames the file into place.
    QString finish();

    const RecordingCounts& counts() const { return counts_; }

private:
    QString openVideo(const RecordingSettings& settings, QSize size);
    QString openAudio(const RecorderAudio& audio);
    QString failure(int code) const;
    int encode(AVFrame* frame);
    int write(AVPacket* packet, AVStream* stream, AVRational from);

    QString path_;
    ReplacingFile file_;
    DirectFileIo io_;
    ffmpeg::OutputFormatContext muxer_;
    ffmpeg::CodecContext encoder_;
    ffmpeg::ScaleContext scale_;
    ffmpeg::Frame picture_;   // in the encoder's format
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    ffmpeg::ResampleContext resample_;
    int audioChannels_ = 0;
    FramePacer pacer_;
    int64_t nextIndex_ = 0;
    int64_t nextSample_ = 0;
    int rate_ = 15;
    RecordingCounts counts_;
};
