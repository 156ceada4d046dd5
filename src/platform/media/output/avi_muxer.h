#pragma once
// AviMuxer: one AVI file with one video stream, written through libavformat's
// AVI muxer. The stream rate is frameTime/timeUnits (dwScale/dwRate, exactly as
// given, not reduced), uncompressed frames are stored bottom-up as DIBs with
// their colour table in the stream format, and every error is an AVERROR code.
// Internal to the media layer: the AVI writer reaches it through
// avi_video_file.h. Not thread-safe; one thread at a time may use it.
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/dib_frame.h"

#include <QString>

// The stream header values the file must carry verbatim.
struct AviStreamHeader {
    uint32_t handler = 0;      // fccHandler: the compressor's FourCC, 0 for none
    int32_t frameTime = 1000;  // dwScale
    uint32_t quality = 0;      // dwQuality, 0 … 10,000
    int32_t timeUnits = 1000;  // dwRate: frameTime units per second
};

// The file under the muxer, written and sought with plain system calls. A
// whole frame goes to the file in one write instead of being copied through
// the muxer's small buffer first, which matters for raw frames of megabytes.
class DirectFileIo {
public:
    DirectFileIo() = default;
    DirectFileIo(const DirectFileIo&) = delete;
    DirectFileIo& operator=(const DirectFileIo&) = delete;
    ~DirectFileIo() { close(); }

    // Creates or truncates `path`; 0 or AVERROR(errno).
    int open(const QString& path);
    AVIOContext* context() const { return io_.get(); }
    // Writes out what is buffered and closes the file; 0 or the first error.
    int close();

private:
    static int write(void* opaque, uint8_t* data, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    int fd_ = -1;
    ffmpeg::IoContext io_;
};

class AviMuxer {
public:
    AviMuxer() = default;
    AviMuxer(const AviMuxer&) = delete;
    AviMuxer& operator=(const AviMuxer&) = delete;

    // Creates or truncates `path`.
    int open(const QString& path);
    // Adds the (still formatless) video stream.
    int createStream();

    // Sets the stream format and writes the file header: uncompressed DIB
    // frames of `layout`, or the output of an open encoder.
    int startRaw(const DibLayout& layout, const AviStreamHeader& header);
    int startCompressed(const AVCodecContext* encoder, const AviStreamHeader& header);
    bool started() const { return started_; }

    // Writes one uncompressed frame (layout.imageSize() bytes) as a key frame.
    int writeRaw(const uint8_t* dib, int64_t size, int64_t index);
    // Writes one packet whose timestamps count frames of the stream's rate.
    int writePacket(AVPacket* packet);

    // Writes the index, closes the file and puts the exact stream header
    // values in place. The object is closed afterwards whatever the result.
    int finish();

    // Closes without finishing (the file is left as it is).
    void close()
    {
        context_.reset();
        file_.close();
    }

private:
    int start(const AviStreamHeader& header);

    QString path_;
    DirectFileIo file_;                    // outlives the muxer that writes to it
    ffmpeg::OutputFormatContext context_;
    AVStream* stream_ = nullptr;
    AviStreamHeader header_;
    bool started_ = false;
};

// Rewrites fccHandler, dwScale, dwRate and dwQuality of the first video
// stream header of the AVI file at `path`. Returns 0 or an AVERROR code.
int PatchAviStreamHeader(const QString& path, const AviStreamHeader& header);
