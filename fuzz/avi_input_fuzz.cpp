// The AVI splitter's input. Two passes over the same bytes:
//  - libavformat's AVI demuxer, opened the way the splitter opens a source
//    (no parsers, no filled-in timestamps), over a memory stream whose reads
//    come back short and whose seeks fail at random, with every packet taken
//    through the copy's timestamp arithmetic into an AVI muxer;
//  - the splitter itself (header walk, chunk check, stream copy, WAV framing)
//    on the bytes as a file.
// The first four bytes seed the I/O faults (0: none); the rest is the file.
#include "avi/avi_split.h"
#include "platform/error.h"
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/media_time.h"
#include "platform/media/remux/avi_stream_copy.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kSeedBytes = 4;
constexpr int kIoBufferSize = 4096;

// A file in memory that misbehaves the way a network share or a failing disk
// does: reads return fewer bytes than asked, seeks fail now and then.
class FlakyMemoryFile {
public:
    FlakyMemoryFile(const uint8_t* data, size_t size, uint32_t seed) : data_(data), size_(int64_t(size)), state_(seed) {}

    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto& file = *static_cast<FlakyMemoryFile*>(opaque);
        const int64_t left = file.size_ - file.position_;
        if (left <= 0)
            return AVERROR_EOF;
        int64_t count = std::min<int64_t>(size, left);
        if (file.faulty())
            count = 1 + int64_t(file.next() % uint32_t(count));
        std::memcpy(buffer, file.data_ + file.position_, size_t(count));
        file.position_ += count;
        return int(count);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto& file = *static_cast<FlakyMemoryFile*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return file.size_;
        if (file.faulty() && file.next() % 4 == 0)
            return AVERROR(EIO);
        const int64_t base = whence == SEEK_CUR ? file.position_ : whence == SEEK_END ? file.size_ : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return AVERROR(EINVAL);
        if (offset > file.size_ - base || base + offset < 0)
            return AVERROR(EINVAL);
        file.position_ = base + offset;
        return file.position_;
    }

private:
    bool faulty() const { return state_ != 0; }
    uint32_t next()   // xorshift32: never 0 once seeded with a non-zero value
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
    uint32_t state_;
};

int discard(void*, uint8_t*, int size) { return size; }

// The splitter's packet loop: AVI packets carry their frame number as dts,
// progress is media time, and the packets are rescaled into the output.
void copyPackets(AVFormatContext* input)
{
    int video = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && video < 0)
            video = int(i);
        else if (input->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            input->streams[i]->discard = AVDISCARD_ALL;
    }
    if (video < 0)
        return;
    const AVStream* source = input->streams[video];
    ffmpeg::IoContext sink(ffmpeg::makeIoContext(kIoBufferSize, true, nullptr, nullptr, &discard, nullptr));
    ffmpeg::OutputFormatContext output;
    if (!sink || ffmpeg::makeOutputFormatContext("avi", output) < 0)
        return;
    output->pb = sink.get();
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
        return;
    stream->time_base = source->time_base;
    stream->avg_frame_rate = source->avg_frame_rate;
    stream->r_frame_rate = source->r_frame_rate;
    if (avformat_write_header(output.get(), nullptr) < 0)
        return;
    const AVRational outputBase = output->streams[0]->time_base;
    ffmpeg::Packet packet = ffmpeg::makePacket();
    while (packet && av_read_frame(input, packet.get()) >= 0) {
        const ffmpeg::PacketUnref unref(packet.get());
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) || packet->stream_index != video)
            continue;
        if (packet->pts == AV_NOPTS_VALUE)
            packet->pts = packet->dts;
        if (packet->dts != AV_NOPTS_VALUE)
            toMediaTime(packet->dts + std::max<int64_t>(packet->duration, 1), source->time_base);
        packet->stream_index = 0;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), source->time_base, outputBase);
        if (av_write_frame(output.get(), packet.get()) < 0)
            return;
    }
    av_write_trailer(output.get());
}

void demuxFromMemory(const uint8_t* data, size_t size, uint32_t seed)
{
    FlakyMemoryFile file(data, size, seed);
    ffmpeg::IoContext io(ffmpeg::makeIoContext(kIoBufferSize, false, &file, &FlakyMemoryFile::read, nullptr,
                                               &FlakyMemoryFile::seek));
    AVFormatContext* context = avformat_alloc_context();
    if (!io || !context) {
        avformat_free_context(context);
        return;
    }
    context->pb = io.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    // A failed open frees the context.
    if (avformat_open_input(&context, nullptr, av_find_input_format("avi"), nullptr) < 0)
        return;
    const ffmpeg::InputFormatContext input(context);
    copyPackets(input.get());
}

void splitFile(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.avi"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const SplitTargets targets{folder.filePath(QStringLiteral("video.avi")), folder.filePath(QStringLiteral("audio.wav"))};
    try {
        AviStreamCopy copy(source);
        SplitAvi(copy, targets, [](int64_t, int64_t) { return true; });
    } catch (const KelvaraError&) {
        // Refusing a damaged file with a message is the expected outcome.
    }
    QFile::remove(targets.video);
    QFile::remove(targets.audio);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    uint32_t seed = 0;
    const size_t seedBytes = std::min(size, kSeedBytes);
    std::memcpy(&seed, data, seedBytes);
    demuxFromMemory(data + seedBytes, size - seedBytes, seed);
    splitFile(data + seedBytes, size - seedBytes);
    return 0;
}
