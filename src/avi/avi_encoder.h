#pragma once
// DibEncoder: compresses DIB frames (avi_dib.h) with one libavcodec encoder,
// converting each frame to the encoder's pixel format on the way.
#include "avi/avi_dib.h"
#include "avi/compressor_options.h"
#include "platform/media/ffmpeg_raii.h"

#include <functional>

// Receives each compressed packet (timestamps in the encoder's time base,
// FrameTime/1000 s per frame). Returns 0 or an AVERROR code, which stops the
// encoder call that delivered the packet.
using PacketSink = std::function<int(AVPacket* packet)>;

// Where one configuration of an encoder is set: the frame layout, the frame
// time, the key-frame interval, the writer's quality and the user's settings.
struct EncoderSetup {
    DibLayout layout;
    int32_t frameTime = 1000;      // milliseconds per frame
    int keyFrameEvery = 1;         // at most this many frames between key frames
    uint32_t quality = 5000;       // 0 … 10,000, see compressor_quality.h
    CompressorSettings settings;   // applied last, they win over the above
};

// The encoder pixel format a DIB of `bits` bits per pixel is converted to:
// the encoder's best match for PAL8 (8 bits or fewer), BGR24 or BGR0.
AVPixelFormat EncoderPixelFormat(const AVCodec* codec, int bits);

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

    // Compresses frame number `index` from DIB bits (layout.imageSize()
    // bytes, bottom row first) and hands every packet ready so far to `sink`.
    int encode(const uint8_t* dib, int64_t index, const PacketSink& sink);

    // encode in two halves, so that the next frame can be converted while
    // this one is compressed: convert and send may run at the same time on
    // two threads, each of them on one thread only.
    // A frame of the encoder's format and size for convert (null when out of memory).
    ffmpeg::Frame makeFrame() const;
    // Converts DIB bits into `frame`; the frame must not be with send at the time.
    int convert(const uint8_t* dib, AVFrame* frame);
    // Compresses a converted frame as number `index`, as encode does.
    int send(AVFrame* frame, int64_t index, const PacketSink& sink);

    // Drains the encoder's delayed packets into `sink` at the end.
    int flush(const PacketSink& sink);

private:
    int drain(const PacketSink& sink);

    DibLayout layout_;
    AVPixelFormat sourceFormat_ = AV_PIX_FMT_NONE;
    ffmpeg::CodecContext context_;
    ffmpeg::Frame frame_;
    ffmpeg::Packet packet_;
    ffmpeg::ScaleContext scale_;
    std::vector<uint8_t> indices_;   // 8-bit indices of a 1- or 4-bit frame, top row first
    uint32_t palette_[256] = {};
};
