#pragma once
// DibEncoder: compresses DIB frames (dib_frame.h) with one libavcodec encoder,
// converting each frame to the encoder's pixel format on the way. Internal to
// the media layer: the AVI writer reaches it through avi_video_file.h.
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/compressor_options.h"
#include "platform/media/output/dib_frame.h"
#include "platform/serial_worker.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Receives each compressed packet (timestamps in the encoder's time base,
// frameTime/timeUnits s per frame). Returns 0 or an AVERROR code, which stops the
// encoder call that delivered the packet.
using PacketSink = std::function<int(AVPacket* packet)>;

// Where one configuration of an encoder is set: the frame layout, the frame
// time, the key-frame interval, the writer's quality and the user's settings.
struct EncoderSetup {
    DibLayout layout;
    int32_t frameTime = 1000;      // per frame, in units of 1/timeUnits s (milliseconds by default)
    int keyFrameEvery = 1;         // at most this many frames between key frames
    uint32_t quality = 5000;       // 0 … 10,000, see compressor_quality.h
    CompressorSettings settings;   // applied last, they win over the above
    // The encoder's pixel format; none: EncoderPixelFormat(codec, layout.bits).
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    // The codec's set-up data goes to the container's header, not the stream
    // (MP4 and Matroska ask for it).
    bool globalHeader = false;
    int32_t timeUnits = 1000;      // frameTime units per second
};

// The encoder pixel format a DIB of `bits` bits per pixel is converted to:
// the encoder's best match for DibPixelFormat(bits).
AVPixelFormat EncoderPixelFormat(const AVCodec* codec, int bits);

// The set-up for writing frames of `layout`, one per frameTime/timeUnits s,
// a key frame a second, at `quality`, into a file of `container` (libavformat's
// name: "avi", "mp4", "matroska"). MP4 and Matroska get 4:2:0 chroma where the
// encoder takes it and both sides are even (full-range for JPEG encoders,
// which players expect), and the set-up data in their header.
EncoderSetup MakeEncoderSetup(const AVCodec* codec, const DibLayout& layout, int32_t frameTime, int32_t timeUnits,
                              uint32_t quality, const QString& container);

class DibEncoder {
public:
    DibEncoder() = default;
    DibEncoder(const DibEncoder&) = delete;
    DibEncoder& operator=(const DibEncoder&) = delete;

    // Opens `codec` for `setup`. B-frames are turned off so that the AVI
    // holds one frame per sample in display order. Returns 0 or an AVERROR
    // code (a size or format the encoder refuses, an unknown setting, …).
    int open(const AVCodec* codec, const EncoderSetup& setup);

    // The open context (codec parameters for the stream header).
    const AVCodecContext* context() const { return context_.get(); }
    // The DIB frames it takes.
    const DibLayout& layout() const { return layout_; }

    // A frame is compressed in two steps, so that the next frame can be
    // converted while this one is compressed: convert and send may run at the
    // same time on two threads, each of them always on the same thread.

    // A frame of the encoder's format and size for convert (null when out of memory).
    ffmpeg::Frame makeFrame() const;
    // Converts DIB bits (layout.imageSize() bytes, bottom row first) into
    // `frame`, which send must not be using at the time.
    int convert(const uint8_t* dib, AVFrame* frame);
    // Whether convertPicture can fill a frame straight from a picture of
    // `format` (Format_RGB32 or Format_RGB888) instead of packing a DIB and
    // converting that: a plain copy of the rows where the encoder takes the
    // pixels almost as they are, or one conversion from the picture itself
    // where that gives the same frame as one from the DIB.
    bool takesPictures(QImage::Format format) const;
    // Fills `frame` straight from a picture of the layout's size whose format
    // the encoder takes.
    int convertPicture(const QImage& picture, AVFrame* frame);

    // Numbers a converted frame `index` and sets its quantiser. Done before
    // send, on the thread that converts, so that send only reads the frame
    // (another frame may take a reference to it meanwhile).
    void stamp(AVFrame* frame, int64_t index) const;
    // Compresses a stamped frame and hands every packet ready so far to `sink`.
    int send(const AVFrame* frame, const PacketSink& sink);

    // Drains the encoder's delayed packets into `sink` at the end.
    int flush(const PacketSink& sink);

    // Whether a frame that shows the same picture as the frame before may be
    // stored as a copy of that frame's packet: the encoder compresses every
    // frame from its own picture alone, at a fixed quantiser.
    bool repeatsPackets() const { return repeatsPackets_; }
    // Hands `sink` a copy of frame `source`'s packet as frame `index`: at
    // once if that packet is the last delivered, else right after it comes.
    // On send's thread.
    int repeatPacket(int64_t source, int64_t index, const PacketSink& sink);

private:
    int drain(const PacketSink& sink);
    int deliverCopiesOf(int64_t source, const PacketSink& sink);
    int deliverCopy(int64_t index, const PacketSink& sink);
    // BGR rows into an RGB24 encoder (HuffYUV, PNG) only swap red and blue,
    // which a plain row loop does faster than a converter.
    bool swapsRedBlue() const
    {
        return sourceFormat_ == AV_PIX_FMT_BGR24 && context_->pix_fmt == AV_PIX_FMT_RGB24;
    }

    bool copiesPictures(QImage::Format format) const;

    DibLayout layout_;
    AVPixelFormat sourceFormat_ = AV_PIX_FMT_NONE;
    ffmpeg::CodecContext context_;
    ffmpeg::Packet packet_;
    ffmpeg::ScaleContext scale_;     // null when the rows are copied, or swapped
    ffmpeg::Frame source_;           // the DIB bits being converted, as a frame
    ffmpeg::ScaleContext pictureScale_;   // from Format_RGB32 pictures; null when not used
    ffmpeg::Frame pictureSource_;    // such a picture, as a frame
    std::vector<uint8_t> indices_;   // 8-bit indices of a 1- or 4-bit frame, top row first
    uint32_t palette_[256] = {};

    // Repeated packets, on send's thread.
    struct OwedCopy {
        int64_t source;   // the frame whose packet is copied
        int64_t index;    // the frame the copy stands for
    };
    bool repeatsPackets_ = false;
    ffmpeg::Packet lastPacket_;          // the packet delivered last
    int64_t lastDelivered_ = -1;         // its frame
    std::deque<OwedCopy> owedCopies_;    // copies of packets still inside the encoder
};

// Compresses frames in two stages: each frame is converted on the caller's
// thread, then compressed on a thread of the pipeline's own, so that one
// frame is compressed while the caller reads and converts the next.
//
// A slide show hands over the same picture for many frames in a row: a
// picture pushed again unchanged (the same QImage::cacheKey(), which changes
// with every write to the picture) is not converted again; the encoder gets
// the frame converted for it before once more, or, where its packets depend
// on the picture alone (DibEncoder::repeatsPackets), the file gets a copy of
// that frame's packet and the encoder nothing.
class EncodingPipeline {
public:
    // `encoder` is open and outlives the pipeline; `sink` is called on the
    // pipeline's thread.
    EncodingPipeline(DibEncoder& encoder, PacketSink sink);

    // Converts frame number `index` (0, 1, 2, … in order) and queues its
    // compression. Returns 0, or an AVERROR code: of this conversion or of an
    // earlier frame's compression (whose failure stops the frames after it).
    int push(const uint8_t* dib, int64_t index);
    // The same from a picture of the layout's size, Format_RGB32 or
    // Format_RGB888: converted straight where the encoder takes it
    // (DibEncoder::takesPictures), else packed into a DIB first.
    int push(const QImage& picture, int64_t index);

    // The first failure so far, without waiting.
    int error() const { return worker_.error(); }

    // Waits until every frame pushed is compressed; 0 or the first failure.
    int wait() { return worker_.wait(); }

private:
    int push(int64_t index, const std::function<int(AVFrame*)>& convert);
    int repeat(int64_t index);
    int repeatPacket(int64_t index);
    void submit(AVFrame* frame, int64_t index);
    ffmpeg::Frame& slot(int64_t index) { return frames_[size_t(index % int64_t(frames_.size()))]; }

    // One frame being converted, one waiting, one being compressed.
    static constexpr int kWaiting = 1;
    DibEncoder& encoder_;
    PacketSink sink_;
    std::vector<uint8_t> dib_;   // a picture packed for an encoder that does not take it (made when needed)
    std::array<ffmpeg::Frame, kWaiting + 2> frames_;
    // The picture whose conversion frame `lastIndex_` holds, if that frame
    // came from a picture.
    std::optional<qint64> lastPicture_;
    int64_t lastIndex_ = -1;
    int64_t lastSent_ = -1;      // the frame the encoder got last
    SerialWorker worker_{kWaiting};   // last: stops before the frames its jobs use go
};
