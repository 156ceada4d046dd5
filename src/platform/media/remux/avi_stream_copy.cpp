#include "platform/media/remux/avi_stream_copy.h"

#include "platform/error.h"
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/media_time.h"
#include "platform/media/remux/avi_chunks.h"
#include "platform/media/remux/avi_copy_writer.h"
#include "platform/media/remux/range_copier.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int kWaveFormatSize = 14;     // WAVEFORMAT
constexpr int kWaveFormatExSize = 18;   // WAVEFORMATEX without extra bytes

[[noreturn]] void fail(const QString& path, int code)
{
    throw KelvaraError(path + QStringLiteral(": ") + ffmpeg::errorText(code));
}

void check(const QString& path, int code)
{
    if (code < 0)
        fail(path, code);
}

[[noreturn]] void damaged(const QString& path)
{
    throw KelvaraError(path + QStringLiteral(": the file is truncated or damaged"));
}

// Opens the file as a file (never as one of libavformat's protocols) with
// the AVI demuxer, its parsers off so every packet is a chunk as stored.
ffmpeg::InputFormatContext openInput(const QString& path)
{
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        fail(path, AVERROR(ENOMEM));
    raw->flags |= AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN;
    const int result = avformat_open_input(&raw, QFile::encodeName(QStringLiteral("file:") + path).constData(),
                                           av_find_input_format("avi"), nullptr);
    check(path, result);   // a failed open freed the context
    return ffmpeg::InputFormatContext(raw);
}

// A new AVI file with one stream that takes `source`'s packets as they are.
ffmpeg::OutputFormatContext openVideoOutput(const QString& path, const QString& name, const AVStream* source)
{
    AVFormatContext* raw = nullptr;
    check(name, avformat_alloc_output_context2(&raw, nullptr, "avi", nullptr));
    ffmpeg::OutputFormatContext output(raw);
    AVStream* stream = avformat_new_stream(raw, nullptr);
    if (!stream)
        fail(name, AVERROR(ENOMEM));
    check(name, avcodec_parameters_copy(stream->codecpar, source->codecpar));
    stream->time_base = source->time_base;   // the frame rate, dwScale/dwRate
    stream->avg_frame_rate = source->avg_frame_rate;
    stream->r_frame_rate = source->r_frame_rate;
    // The file exists already, empty, under its temporary name. Truncating it
    // again would make ext4 write it out on close, which costs a large copy
    // most of a second.
    ffmpeg::Dictionary options;
    av_dict_set(options.slot(), "truncate", "0", 0);
    const int opened = avio_open2(&raw->pb, QFile::encodeName(QStringLiteral("file:") + path).constData(),
                                  AVIO_FLAG_WRITE, nullptr, options.slot());
    check(name, opened);
    check(name, avformat_write_header(raw, nullptr));
    return output;
}

// Writes the index and header, then flushes and closes the file, so that a
// rename afterwards publishes a complete file.
void finishVideoOutput(ffmpeg::OutputFormatContext& output, const QString& name)
{
    check(name, av_write_trailer(output.get()));
    avio_flush(output->pb);
    check(name, output->pb->error);
    check(name, avio_closep(&output->pb));
    output.reset();
}

} // namespace

struct AviStreamCopy::Impl {
    QString source;
    std::vector<AviStreamInfo> streams;
    ffmpeg::InputFormatContext input;   // opened only for the packet copy
    int video = -1;
    int audio = -1;
    std::optional<AviChunkMap> chunks;   // when they can be copied as stored
    ChunkReads reads = ChunkReads::Chosen;
    bool trustIndexes = true;             // until they mislead a copy
    int64_t cutAt = -1;                   // AviChunkMap::cutAt of the last checkChunks()
    size_t videoChunks = 0;               // the video chunks it found
    int64_t written = 0;                  // media time of the video copy() wrote

    RangeCopier::Mode copyMode() const;

    bool copyChunks(int videoFd, const QString& videoName, AudioSink* audio, const ProgressReport& report);
    bool copyPackets(const QString& videoPath, const QString& videoName, AudioSink* audio,
                     const ProgressReport& report);
    void openDemuxer();
    std::optional<AVRational> frameTime() const;
    int64_t duration();
};

namespace {

// The source opened again for the walk's and the copy's reads.
void openSource(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw KelvaraError(file.fileName() + QStringLiteral(": ") + file.errorString());
}

// Fields of a stream header ("strh").
constexpr int kScaleField = 20;
constexpr int kRateField = 24;
constexpr int kLengthField = 32;

uint32_t headerField(const QByteArray& header, int offset)
{
    return header.size() >= offset + 4 ? qFromLittleEndian<uint32_t>(header.constData() + offset) : 0;
}

} // namespace

// The header list alone is read here: the demuxer, with its index of every
// packet, is opened only when the chunks cannot be copied as stored.
AviStreamCopy::AviStreamCopy(const QString& source) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.source = source;
    RequireRegularFile(source);
    d.streams = ReadAviStreams(source);
    d.video = FirstAviStream(d.streams, "vids");
    d.audio = FirstAviStream(d.streams, "auds");
}

void AviStreamCopy::Impl::openDemuxer()
{
    if (input)
        return;
    input = openInput(source);
    const auto matches = [&](int index, AVMediaType type) {
        return index < 0 || (index < int(input->nb_streams) && input->streams[index]->codecpar->codec_type == type);
    };
    if (!matches(video, AVMEDIA_TYPE_VIDEO) || !matches(audio, AVMEDIA_TYPE_AUDIO))
        damaged(source);
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != video && int(i) != audio)
            input->streams[i]->discard = AVDISCARD_ALL;
}

AviStreamCopy::~AviStreamCopy() = default;

const QString& AviStreamCopy::source() const { return impl_->source; }
bool AviStreamCopy::hasVideo() const { return impl_->video >= 0; }
bool AviStreamCopy::hasAudio() const { return impl_->audio >= 0; }

int64_t AviStreamCopy::duration() const { return impl_->duration(); }

// A frame's time as the video stream header gives it (dwScale / dwRate).
std::optional<AVRational> AviStreamCopy::Impl::frameTime() const
{
    const QByteArray& header = streams[size_t(video)].header;
    const uint32_t scale = headerField(header, kScaleField);
    const uint32_t rate = headerField(header, kRateField);
    if (scale == 0 || rate == 0 || scale > INT32_MAX || rate > INT32_MAX)
        return std::nullopt;
    return AVRational{int(scale), int(rate)};
}

// The frames the stream header declares at its frame rate; only a header
// that does not say asks the demuxer.
int64_t AviStreamCopy::Impl::duration()
{
    if (video < 0)
        return 0;
    const uint32_t frames = headerField(streams[size_t(video)].header, kLengthField);
    if (const std::optional<AVRational> time = frameTime(); time && frames > 0)
        return toMediaTime(frames, *time);
    openDemuxer();
    const AVStream* stream = input->streams[video];
    if (stream->duration > 0)
        return toMediaTime(stream->duration, stream->time_base);
    return input->duration > 0 ? toMediaTime(input->duration, AVRational{1, AV_TIME_BASE}) : 0;
}

QByteArray AviStreamCopy::audioFormat() const
{
    if (!hasAudio())
        return {};
    QByteArray format = impl_->streams[size_t(impl_->audio)].format;
    if (format.size() >= kWaveFormatSize && format.size() < kWaveFormatExSize)
        format.append(QByteArray(kWaveFormatExSize - format.size(), '\0'));   // wBitsPerSample, cbSize 0
    return format;
}

std::optional<uint64_t> AviStreamCopy::checkChunks(const ProgressReport& report)
{
    Impl& d = *impl_;
    const int64_t total = duration();
    QFile file(d.source);
    openSource(file);
    std::optional<AviChunkMap> map;
    if (d.trustIndexes && d.frameTime())
        map = PlanAviChunks(file, d.source, d.streams, d.video, d.audio);
    if (!map)
        map = MapAviChunks(file, d.source, d.video, d.audio, [&] { return ReportProgress(report, 0, total); });
    if (!map)
        return std::nullopt;
    // Success with nothing copied would hide the damage.
    const bool framesDeclared = d.video >= 0 && headerField(d.streams[size_t(d.video)].header, kLengthField) > 0;
    if (d.video >= 0 && map->video.empty() && (map->cutAt >= 0 || framesDeclared))
        damaged(d.source);
    d.cutAt = map->cutAt;
    d.videoChunks = map->video.size();
    const uint64_t audioBytes = map->audioBytes;
    d.chunks.reset();
    if (map->copyable && d.video >= 0 && d.frameTime())
        d.chunks = std::move(map);
    return audioBytes;
}

bool AviStreamCopy::copiesChunks() const { return impl_->chunks.has_value(); }

std::optional<int64_t> AviStreamCopy::cutOffAt() const
{
    return impl_->cutAt >= 0 ? std::optional<int64_t>(impl_->written) : std::nullopt;
}

bool AviStreamCopy::distrustIndexes()
{
    return std::exchange(impl_->trustIndexes, false);
}

void AviStreamCopy::setChunkReads(ChunkReads reads) { impl_->reads = reads; }

bool AviStreamCopy::copy(const QString& videoPath, int videoFd, const QString& videoName, AudioSink* audio,
                         const ProgressReport& report)
{
    Impl& d = *impl_;
    if (d.video < 0)
        return true;
    return d.chunks ? d.copyChunks(videoFd, videoName, audio, report)
                    : d.copyPackets(videoPath, videoName, audio, report);
}

namespace {

// The check of a map planned from the indexes, fed the chunk headers the
// copy reads anyway; nothing for a map the walk made.
class ChunkProof {
public:
    ChunkProof(QFile& file, const QString& path, const AviChunkMap& map, int video, int audio, RangeCopier& copier)
    {
        if (map.fromIndexes)
            check_.emplace(file, path, map, video, audio,
                           [&copier](int64_t offset, void* into, int64_t size, bool ahead) {
                               return copier.lend(offset, static_cast<char*>(into), size, ahead);
                           });
    }

    // `ahead`: before the copy reads there.
    void upTo(int64_t offset, bool ahead)
    {
        if (check_)
            check_->upTo(offset, ahead);
    }
    void finish()
    {
        if (check_)
            check_->finish();
    }

private:
    std::optional<AviChunkCheck> check_;
};

// Hands the audio chunks to the sink in file order. Small chunks that follow
// each other in the source (the usual two or three between two frames) are
// read with one read and handed over from memory; a large one is moved by
// the kernel. A copier that reads in blocks gets every chunk as a range.
// Each chunk is proved just before it is read.
class AudioFeed {
public:
    AudioFeed(const AviChunkList& chunks, RangeCopier& copier, ChunkProof& proof, AviStreamCopy::AudioSink* sink)
        : chunks_(chunks), copier_(copier), proof_(proof), sink_(sink)
    {
    }

    // Every chunk that starts before `offset`.
    void upTo(int64_t offset)
    {
        while (next_ < chunks_.size() && reader_[next_].offset < offset) {
            const size_t first = next_;
            const int64_t start = reader_[first].offset;
            for (int64_t end = reader_[first].storedEnd(); ++next_ < chunks_.size(); end = reader_[next_].storedEnd())
                if (reader_[next_].offset != end || reader_[next_].storedEnd() - start > kRunBytes)
                    break;
            if (sink_)
                hand(first, next_);
        }
    }

private:
    static constexpr int64_t kRunBytes = 256 << 10;

    void hand(size_t first, size_t end)
    {
        const AviChunkRef head = reader_[first];
        if (copier_.gathers() || (end == first + 1 && head.size > kRunBytes)) {
            for (size_t i = first; i < end; ++i) {
                const AviChunkRef chunk = reader_[i];
                proof_.upTo(chunk.offset, true);
                sink_->receiveFrom(copier_, chunk.data(), chunk.size);
            }
            return;
        }
        const AviChunkRef last = reader_[end - 1];
        proof_.upTo(last.offset, true);
        buffer_.resize(size_t(last.data() + last.size - head.offset));
        copier_.read(head.offset, buffer_.data(), int64_t(buffer_.size()));
        for (size_t i = first; i < end; ++i) {
            const AviChunkRef chunk = reader_[i];
            sink_->receive(reinterpret_cast<const uint8_t*>(buffer_.data() + (chunk.data() - head.offset)), chunk.size);
        }
    }

    const AviChunkList& chunks_;
    AviChunkList::Cursor reader_{chunks_};
    RangeCopier& copier_;
    ChunkProof& proof_;
    AviStreamCopy::AudioSink* sink_;
    size_t next_ = 0;
    std::vector<char> buffer_;
};

} // namespace

// A file of mostly small chunks (an interleaved one: no two frames side by
// side) is read in blocks, a system call per chunk being the larger cost;
// one of large chunks has the kernel move them.
RangeCopier::Mode AviStreamCopy::Impl::copyMode() const
{
    if (reads != ChunkReads::Chosen)
        return reads == ChunkReads::Blocks ? RangeCopier::Mode::Blocks : RangeCopier::Mode::Ranges;
    constexpr uint32_t kSmallChunk = 256 << 10;
    uint64_t small = 0;
    uint64_t all = 0;
    for (const AviChunkList* list : {&chunks->video, &chunks->audio}) {
        AviChunkList::Cursor cursor(*list);
        for (size_t i = 0; i < list->size(); ++i)
            small += cursor[i].size < kSmallChunk;
        all += list->size();
    }
    return 2 * small > all ? RangeCopier::Mode::Blocks : RangeCopier::Mode::Ranges;
}

// In file order, so the source is read front to back.
bool AviStreamCopy::Impl::copyChunks(int videoFd, const QString& videoName, AudioSink* audio,
                                     const ProgressReport& report)
{
    QFile file(source);
    openSource(file);
    RangeCopier copier(file.handle(), source, copyMode());
    AviCopyWriter writer(*chunks, streams[size_t(video)], videoFd, videoName);
    ChunkProof proof(file, source, *chunks, video, this->audio, copier);
    AudioFeed sound(chunks->audio, copier, proof, audio);
    const AVRational time = *frameTime();
    const int64_t total = duration();
    if (!ReportProgress(report, 0, total))
        return false;
    AviChunkList::Cursor frames(chunks->video);
    for (size_t frame = 0; frame < chunks->video.size();) {
        // Each chunk's header is proved just before its copy reads it, so
        // both take it from the same read of the source.
        sound.upTo(frames[frame].offset);
        proof.upTo(frames[frame].offset, true);
        frame += writer.add(copier);
        proof.upTo(frames[frame - 1].offset, false);   // the rest of a run the copy moved as one
        if (!ReportProgress(report, toMediaTime(int64_t(frame), time), total))
            return false;
    }
    sound.upTo(std::numeric_limits<int64_t>::max());
    proof.finish();
    copier.flush();
    writer.finish();
    written = toMediaTime(int64_t(chunks->video.size()), time);
    return true;
}

bool AviStreamCopy::Impl::copyPackets(const QString& videoPath, const QString& videoName, AudioSink* audio,
                                      const ProgressReport& report)
{
    Impl& d = *this;
    openDemuxer();
    const AVStream* source = d.input->streams[d.video];
    ffmpeg::OutputFormatContext output = openVideoOutput(videoPath, videoName, source);
    const AVRational outputBase = output->streams[0]->time_base;
    const int64_t total = duration();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    if (!packet)
        fail(d.source, AVERROR(ENOMEM));
    if (!ReportProgress(report, 0, total))
        return false;
    size_t frames = 0;
    written = 0;
    for (;;) {
        const int result = av_read_frame(d.input.get(), packet.get());
        if (result == AVERROR_EOF)
            break;
        check(d.source, result);
        const ffmpeg::PacketUnref unref(packet.get());
        // AVI packets start where their chunk's payload does.
        if (d.cutAt >= 0 && packet->pos >= 0 && packet->pos + packet->size > d.cutAt)
            continue;   // the chunk the cut left half there
        if (packet->flags & AV_PKT_FLAG_CORRUPT)
            damaged(d.source);
        if (packet->stream_index == d.audio) {
            if (audio)
                audio->receive(packet->data, packet->size);
            continue;
        }
        if (packet->stream_index != d.video)
            continue;
        // AVI packets carry their frame number as dts and no pts of their own.
        if (packet->pts == AV_NOPTS_VALUE)
            packet->pts = packet->dts;
        const int64_t done = packet->dts == AV_NOPTS_VALUE
            ? 0 : toMediaTime(packet->dts + std::max<int64_t>(packet->duration, 1), source->time_base);
        packet->stream_index = 0;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), source->time_base, outputBase);
        check(videoName, av_write_frame(output.get(), packet.get()));
        check(videoName, output->pb->error);
        ++frames;
        written = std::max(written, done);
        if (!ReportProgress(report, done, total))
            return false;
    }
    if (frames == 0 && videoChunks > 0)
        damaged(d.source);   // the demuxer found none of the frames the walk did
    finishVideoOutput(output, videoName);
    return true;
}
