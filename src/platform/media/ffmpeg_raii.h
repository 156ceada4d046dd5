#pragma once
// One place for FFmpeg object ownership and error text. Every FFmpeg object the
// program holds lives in one of these types: one deleter and one factory per
// type, nothing freed by hand on any path. A new FFmpeg type gets its deleter,
// its alias and (when allocating it can fail) a factory here, next to the rest.
//
// Only code under src/platform/media includes this header: it is the one way
// FFmpeg's own headers reach the program.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <memory>

namespace ffmpeg {

struct InputFormatContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputFormatContextDeleter {
    void operator()(AVFormatContext* context) const
    {
        if (context && context->pb && !(context->oformat->flags & AVFMT_NOFILE)
            && !(context->flags & AVFMT_FLAG_CUSTOM_IO))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
// An AVIOContext of our own making (custom I/O) together with its buffer,
// which libavformat may have replaced by one of its own.
struct IoContextDeleter {
    void operator()(AVIOContext* context) const
    {
        if (context)
            av_freep(&context->buffer);
        avio_context_free(&context);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
// Memory from av_malloc, which FFmpeg needs where it may reallocate or free
// the block itself, and which keeps the alignment its SIMD code expects.
struct BufferDeleter {
    void operator()(uint8_t* data) const { av_free(data); }
};

using InputFormatContext = std::unique_ptr<AVFormatContext, InputFormatContextDeleter>;
using OutputFormatContext = std::unique_ptr<AVFormatContext, OutputFormatContextDeleter>;
using IoContext = std::unique_ptr<AVIOContext, IoContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using ScaleContext = std::unique_ptr<SwsContext, SwsContextDeleter>;
using ResampleContext = std::unique_ptr<SwrContext, SwrContextDeleter>;
using Buffer = std::unique_ptr<uint8_t, BufferDeleter>;

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }
inline CodecContext makeCodecContext(const AVCodec* codec) { return CodecContext(avcodec_alloc_context3(codec)); }
inline ScaleContext makeScaleContext() { return ScaleContext(sws_alloc_context()); }
inline Buffer makeBuffer(size_t size) { return Buffer(static_cast<uint8_t*>(av_malloc(size))); }

// A context for libavformat's output format `name` ("avi"); 0 or an AVERROR code.
inline int makeOutputFormatContext(const char* name, OutputFormatContext& context)
{
    AVFormatContext* made = nullptr;
    const int result = avformat_alloc_output_context2(&made, nullptr, name, nullptr);
    context.reset(made);
    return result < 0 ? result : 0;
}

// An input context for the file at `url` (libavformat frees the context it
// was given when opening fails); 0 or an AVERROR code.
inline int openInputFormatContext(const char* url, InputFormatContext& context)
{
    AVFormatContext* opened = context.release();
    const int result = avformat_open_input(&opened, url, nullptr, nullptr);
    context.reset(opened);
    return result < 0 ? result : 0;
}

// Custom I/O over `opaque` with a buffer of `size` bytes; null when out of memory.
inline IoContext makeIoContext(int size, bool writable, void* opaque,
                               int (*read)(void*, uint8_t*, int), int (*write)(void*, uint8_t*, int),
                               int64_t (*seek)(void*, int64_t, int))
{
    Buffer buffer = makeBuffer(size_t(size));
    if (!buffer)
        return nullptr;
    IoContext context(avio_alloc_context(buffer.get(), size, writable ? 1 : 0, opaque, read, write, seek));
    if (context)
        buffer.release();   // the context owns it now
    return context;
}

// An audio converter set up for the given layouts and rates; null when
// libswresample refuses them.
inline ResampleContext makeResampleContext(AVChannelLayout* outLayout, AVSampleFormat outFormat, int outRate,
                                           AVChannelLayout* inLayout, AVSampleFormat inFormat, int inRate)
{
    SwrContext* made = nullptr;   // swr_alloc_set_opts2 frees it itself when it fails
    if (swr_alloc_set_opts2(&made, outLayout, outFormat, outRate, inLayout, inFormat, inRate, 0, nullptr) < 0)
        return nullptr;
    ResampleContext context(made);
    if (swr_init(context.get()) < 0)
        context.reset();
    return context;
}

// An AVDictionary of options. The functions that take an AVDictionary** may
// replace or empty it: hand them slot(); whatever they leave is freed here.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&dictionary_); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // 0 or an AVERROR code.
    int set(const char* key, const char* value) { return av_dict_set(&dictionary_, key, value, 0); }
    int count() const { return av_dict_count(dictionary_); }
    AVDictionary** slot() { return &dictionary_; }

private:
    AVDictionary* dictionary_ = nullptr;
};

// Drops a packet's payload when leaving a scope, keeping the packet itself.
class PacketUnref {
public:
    explicit PacketUnref(AVPacket* packet) : packet_(packet) {}
    ~PacketUnref() { av_packet_unref(packet_); }
    PacketUnref(const PacketUnref&) = delete;
    PacketUnref& operator=(const PacketUnref&) = delete;

private:
    AVPacket* packet_;
};

// A decoded subtitle: its rectangles and their pictures are freed when leaving a scope.
class Subtitle {
public:
    Subtitle() = default;
    ~Subtitle() { avsubtitle_free(&subtitle_); }
    Subtitle(const Subtitle&) = delete;
    Subtitle& operator=(const Subtitle&) = delete;

    AVSubtitle* get() { return &subtitle_; }

private:
    AVSubtitle subtitle_{};
};

// FFmpeg's own text for an error code.
inline QString errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

} // namespace ffmpeg
