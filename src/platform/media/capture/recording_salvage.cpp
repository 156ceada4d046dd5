/*
 * Recovers an AVI recording whose writing was cut off. CutFile opens the cut file and hands out
 * its whole video and audio packets in order, skipping the packet the cut broke. ProbeCutRecording
 * counts the video packets and finds where the last one ends. SalvageRecording copies the kept
 * streams packet by packet into a new AVI, written under a temporary name through ReplacingFile
 * and committed only when the header, every packet, the trailer and the close all succeed.
 */
#include "platform/media/capture/recording_salvage.h"

#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/avi_muxer.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Media time is in 100 ns units, so one second is 10,000,000.
constexpr AVRational kMediaTime{1, 10'000'000};

QString failure(const QString& path, int code) { return path + QStringLiteral(": ") + ffmpeg::errorText(code); }

bool isKept(const AVStream* stream)
{
    const AVMediaType type = stream->codecpar->codec_type;
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
}

// The recording's streams and packets, read as far as the file holds whole ones.
class CutFile {
public:
    int open(const QString& path)
    {
        // Stream info is probed so each stream's parameters are complete before they are copied. A
        // file without a video stream fails with AVERROR_STREAM_NOT_FOUND.
        int result = ffmpeg::openInputFormatContext(QFile::encodeName(path).constData(), input_);
        if (result >= 0)
            result = avformat_find_stream_info(input_.get(), nullptr);
        if (result >= 0 && !packet_)
            result = AVERROR(ENOMEM);
        video_ = result >= 0 ? av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
        if (result >= 0 && video_ < 0)
            result = AVERROR_STREAM_NOT_FOUND;
        return result;
    }

    AVFormatContext* context() const { return input_.get(); }
    int video() const { return video_; }

    // The next whole packet of a video or audio stream; null at the end or at the cut.
    AVPacket* next()
    {
        for (;;) {
            // The returned packet belongs to CutFile and is unreferenced at the start of the next
            // call, so it must be used before next() is called again.
            av_packet_unref(packet_.get());
            if (av_read_frame(input_.get(), packet_.get()) < 0)
                return nullptr;
            // The packet the cut went through lacks its end.
            if (packet_->flags & AV_PKT_FLAG_CORRUPT)
                continue;
            if (isKept(input_->streams[packet_->stream_index]))
                return packet_.get();
        }
    }

private:
    ffmpeg::InputFormatContext input_;
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    int video_ = -1;
};

// The end of the packet in media time, as far as its stamps tell.
int64_t packetEnd(const AVPacket* packet, AVRational timeBase)
{
    // The end falls back to dts when pts is missing and counts at least one tick. A packet with
    // pts 29 and duration 1 in a 1/15 time base ends at 30 × 10,000,000 / 15 = 20,000,000, which
    // is two seconds.
    const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (start == AV_NOPTS_VALUE)
        return -1;
    return av_rescale_q(start + std::max<int64_t>(packet->duration, 1), timeBase, kMediaTime);
}

// The new file's streams, one per kept stream of the recording, with the same
// parameters and time base; `map` takes the recording's index to the new one.
int addStreams(AVFormatContext* input, AVFormatContext* output, std::vector<int>& map)
{
    // Streams other than video and audio map to -1 and get no counterpart; CutFile never returns
    // their packets.
    map.assign(input->nb_streams, -1);
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* from = input->streams[index];
        if (!isKept(from))
            continue;
        AVStream* to = avformat_new_stream(output, nullptr);
        if (!to)
            return AVERROR(ENOMEM);
        if (const int result = avcodec_parameters_copy(to->codecpar, from->codecpar); result < 0)
            return result;
        // The output stream takes the input's time base, but the muxer may adjust it at the
        // header, so the copy loop rescales to the output stream's own.
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        to->r_frame_rate = from->r_frame_rate;
        map[index] = to->index;
    }
    return 0;
}

} // namespace

std::optional<CutRecording> ProbeCutRecording(const QString& path, QString* error)
{
    CutFile file;
    if (const int result = file.open(path); result < 0) {
        if (error)
            *error = failure(path, result);
        return std::nullopt;
    }
    CutRecording found;
    // Only video packets are counted, and the latest end among them is kept, since packets need
    // not end in order.
    const AVRational timeBase = file.context()->streams[file.video()]->time_base;
    while (const AVPacket* packet = file.next()) {
        if (packet->stream_index != file.video())
            continue;
        ++found.videoFrames;
        found.duration = std::max(found.duration, packetEnd(packet, timeBase));
    }
    return found;
}

QString SalvageRecording(const QString& source, const QString& target)
{
    CutFile file;
    if (const int result = file.open(source); result < 0)
        return failure(source, result);
    ReplacingFile output;
    if (const int error = output.open(target); error != 0)
        return failure(target, AVERROR(error));
    DirectFileIo io;
    ffmpeg::OutputFormatContext muxer;
    int result = ffmpeg::makeOutputFormatContext("avi", muxer);
    if (result >= 0)
        result = io.open(output.path());
    std::vector<int> map;
    if (result >= 0) {
        muxer->pb = io.context();
        muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
        result = addStreams(file.context(), muxer.get(), map);
    }
    if (result >= 0)
        result = avformat_write_header(muxer.get(), nullptr);
    while (result >= 0) {
        AVPacket* packet = file.next();
        if (!packet)
            break;
        const AVRational from = file.context()->streams[packet->stream_index]->time_base;
        packet->stream_index = map[size_t(packet->stream_index)];
        // The byte position belonged to the old file, so it is cleared for the muxer to set its
        // own.
        packet->pos = -1;
        av_packet_rescale_ts(packet, from, muxer->streams[packet->stream_index]->time_base);
        result = av_interleaved_write_frame(muxer.get(), packet);   // takes the payload
    }
    if (result >= 0)
        result = av_write_trailer(muxer.get());
    const int closed = io.close();
    if (result >= 0)
        result = closed;
    // tryCommit gives an errno value or zero, and AVERROR(0) stays zero, so only a failed commit
    // becomes an error.
    if (result >= 0)
        result = AVERROR(output.tryCommit());
    return result < 0 ? failure(target, result) : QString();
}
