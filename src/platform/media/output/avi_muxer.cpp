/*
 * Writes a single-video-stream AVI through libavformat's AVI muxer, over custom I/O that writes
 * straight to a POSIX file descriptor. A caller opens the file, creates the stream, starts it
 * either as raw DIB frames or from an encoder's parameters, writes packets and finishes. finish()
 * writes the trailer, closes the file, then reopens it, walks the RIFF chunks to the video
 * stream's strh header and overwrites its handler, scale, rate and quality words with the values
 * the caller gave. Errors travel as negative AVERROR codes, with the system's errno kept where a
 * write or close fails.
 */
#include "platform/media/output/avi_muxer.h"

#include "platform/media/output/dib_pixel_format.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// The raw stream's pixel format as libavformat's AVI muxer expects a DIB of
// that depth to be named: its table calls 32-bit DIBs BGRA and it warns that
// a file declared otherwise will be unreadable. The fourth byte of our DIBs
// is always 255, so a reader that takes it for alpha sees opaque pixels.
AVPixelFormat rawStreamFormat(int bits)
{
    const AVPixelFormat format = DibPixelFormat(bits);
    return format == AV_PIX_FMT_BGR0 ? AV_PIX_FMT_BGRA : format;
}

// The colour table as RGBQUADs (blue, green, red, 0).
int setColorTable(AVCodecParameters* parameters, const QVector<QRgb>& table)
{
    // A DIB without a colour table gets no extradata.
    if (table.isEmpty())
        return 0;
    // Four bytes per entry: 256 entries make 1024 bytes.
    const int size = table.size() * 4;
    ffmpeg::Buffer extradata = ffmpeg::makeBuffer(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!extradata)
        return AVERROR(ENOMEM);
    // libavcodec expects extradata to be followed by zeroed padding.
    std::memset(extradata.get() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    for (int i = 0; i < table.size(); ++i)
        qToLittleEndian<quint32>(table[i] & 0xffffff, extradata.get() + 4 * i);
    parameters->extradata = extradata.release();   // the stream's parameters own it from here
    parameters->extradata_size = size;
    return 0;
}

// A RIFF chunk header; its data starts 8 bytes past the header.
struct Chunk {
    qint64 data;     // offset of the chunk's data
    quint32 id;
    quint32 size;
};

std::optional<Chunk> readChunk(QFile& file, qint64 offset)
{
    uchar head[8];
    if (!file.seek(offset) || file.read(reinterpret_cast<char*>(head), 8) != 8)
        return std::nullopt;
    // The id is read little-endian, matching how MKTAG packs four characters.
    return Chunk{offset + 8, qFromLittleEndian<quint32>(head), qFromLittleEndian<quint32>(head + 4)};
}

std::optional<quint32> readWord(QFile& file, qint64 offset)
{
    uchar word[4];
    if (!file.seek(offset) || file.read(reinterpret_cast<char*>(word), 4) != 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(word);
}

// The first chunk `id` among the chunks of [begin, end); for "LIST" the list type must be `type`.
std::optional<Chunk> findChunk(QFile& file, qint64 begin, qint64 end, quint32 id, quint32 type = 0)
{
    // A chunk is read only when its whole 8-byte header lies before `end`. A failed read of the
    // list type yields an empty optional, which never equals `type`.
    for (qint64 offset = begin; offset + 8 <= end;) {
        const std::optional<Chunk> chunk = readChunk(file, offset);
        if (!chunk)
            return std::nullopt;
        if (chunk->id == id && (type == 0 || readWord(file, chunk->data) == type))
            return chunk;
        // Chunk data is padded to an even length: a chunk at 12 with size 5 is followed by one at
        // 12 + 8 + 5 + 1 = 26.
        offset = chunk->data + chunk->size + (chunk->size & 1);
    }
    return std::nullopt;
}

// 0 or the system's error, so a full disk is named as such.
int writeWord(int fd, qint64 offset, quint32 value)
{
    uchar word[4];
    qToLittleEndian(value, word);
    const ssize_t written = ::pwrite(fd, word, 4, offset);
    // A short write without errno is reported as EIO.
    return written == 4 ? 0 : AVERROR(written < 0 ? errno : EIO);
}

// The header's words, read through QFile and written in place.
int patchStreamHeader(QFile& file, int fd, const AviStreamHeader& header)
{
    const std::optional<Chunk> riff = readChunk(file, 0);
    if (!riff || riff->id != MKTAG('R', 'I', 'F', 'F'))
        return AVERROR_INVALIDDATA;
    const qint64 end = riff->data + riff->size;
    // The RIFF data begins with a four-byte form type, hence the + 4 before the search for the
    // hdrl list.
    const auto headers = findChunk(file, riff->data + 4, end, MKTAG('L', 'I', 'S', 'T'), MKTAG('h', 'd', 'r', 'l'));
    if (!headers)
        return AVERROR_INVALIDDATA;
    const qint64 headersEnd = headers->data + headers->size;
    // Each strl list in hdrl is checked in turn; the first whose strh is a vids header of at least
    // 48 bytes is patched.
    for (qint64 offset = headers->data + 4; offset < headersEnd;) {
        const auto list = findChunk(file, offset, headersEnd, MKTAG('L', 'I', 'S', 'T'), MKTAG('s', 't', 'r', 'l'));
        if (!list)
            break;
        const auto strh = findChunk(file, list->data + 4, list->data + list->size, MKTAG('s', 't', 'r', 'h'));
        if (strh && strh->size >= 48 && readWord(file, strh->data) == MKTAG('v', 'i', 'd', 's')) {
            // In the AVI stream header, fccHandler is at 4, dwScale at 20, dwRate at 24 and
            // dwQuality at 40; frameTime becomes the scale and timeUnits the rate. Writing stops
            // at the first failure.
            int result = writeWord(fd, strh->data + 4, header.handler);
            if (result >= 0)
                result = writeWord(fd, strh->data + 20, quint32(header.frameTime));
            if (result >= 0)
                result = writeWord(fd, strh->data + 24, quint32(header.timeUnits));
            if (result >= 0)
                result = writeWord(fd, strh->data + 40, header.quality);
            return result;
        }
        offset = list->data + list->size + (list->size & 1);
    }
    // A file without a video stream header is reported as invalid data.
    return AVERROR_INVALIDDATA;
}

} // namespace

int DirectFileIo::open(const QString& path)
{
    // Any file already open is closed first; the new one is truncated, with mode 0666 less the
    // process umask.
    close();
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return AVERROR(errno);
    constexpr int kBufferSize = 64 * 1024;   // for the muxer's headers and index
    io_ = ffmpeg::makeIoContext(kBufferSize, true, this, nullptr, &DirectFileIo::write, &DirectFileIo::seek);
    if (!io_) {
        close();
        return AVERROR(ENOMEM);
    }
    io_->direct = 1;   // large writes skip the buffer
    return 0;
}

// The flush pushes buffered header and index bytes through write() before the error is read; a
// close failure is reported only when nothing failed earlier. fd_ is reset, so a second close does
// nothing.
int DirectFileIo::close()
{
    int result = 0;
    if (io_) {
        avio_flush(io_.get());
        result = io_->error;
        io_.reset();
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && result >= 0)
        result = AVERROR(errno);
    fd_ = -1;
    return result;
}

int DirectFileIo::write(void* opaque, uint8_t* data, int size)
{
    const int fd = static_cast<DirectFileIo*>(opaque)->fd_;
    // Partial writes are continued and EINTR retried; a write of zero bytes counts as EIO. The
    // full size is returned only when every byte was written.
    for (int done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? AVERROR(errno) : AVERROR(EIO);
        done += int(written);
    }
    return size;
}

int64_t DirectFileIo::seek(void* opaque, int64_t offset, int whence)
{
    const int fd = static_cast<DirectFileIo*>(opaque)->fd_;
    // AVSEEK_SIZE asks for the file's size, which fstat supplies.
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a libavformat flag that lseek does not take, so it is masked off.
    const off_t position = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : int64_t(position);
}

int AviMuxer::open(const QString& path)
{
    path_ = path;
    started_ = false;
    stream_ = nullptr;
    int result = ffmpeg::makeOutputFormatContext("avi", context_);
    if (result < 0)
        return result;
    if ((result = file_.open(path)) < 0)
        return result;
    context_->pb = file_.context();
    // The flag tells libavformat that the caller owns pb, which file_ closes.
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    return 0;
}

int AviMuxer::createStream()
{
    stream_ = avformat_new_stream(context_.get(), nullptr);
    return stream_ ? 0 : AVERROR(ENOMEM);
}

int AviMuxer::start(const AviStreamHeader& header)
{
    header_ = header;
    // The stream's time base is frameTime/timeUnits; 1001/30000 gives 29.97 frames per second.
    // avformat_write_header may replace it, which is why writePacket rescales.
    stream_->time_base = AVRational{header.frameTime, header.timeUnits};
    stream_->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    const int result = avformat_write_header(context_.get(), nullptr);
    started_ = result >= 0;
    return result < 0 ? result : 0;
}

int AviMuxer::startRaw(const DibLayout& layout, const AviStreamHeader& header)
{
    AVCodecParameters* parameters = stream_->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters->codec_tag = 0;
    parameters->width = layout.width;
    parameters->height = layout.height;
    parameters->bits_per_coded_sample = layout.bits;
    parameters->format = rawStreamFormat(layout.bits);
    if (const int result = setColorTable(parameters, layout.colorTable); result < 0)
        return result;
    // The muxer's option keeps DIB rows bottom-up as given.
    av_opt_set_int(context_->priv_data, "flipped_raw_rgb", 1, 0);   // rows stay bottom-up
    return start(header);
}

int AviMuxer::startCompressed(const AVCodecContext* encoder, const AviStreamHeader& header)
{
    if (const int result = avcodec_parameters_from_context(stream_->codecpar, encoder); result < 0)
        return result;
    // Encoders whose FourCC names their pixel format (Ut Video's "ULRG",
    // SpeedHQ's "SHQ4") store under their own; the stream header keeps the
    // code chosen.
    stream_->codecpar->codec_tag = encoder->codec_tag != 0 ? encoder->codec_tag : header.handler;
    return start(header);
}

int AviMuxer::writeRaw(const uint8_t* dib, int64_t size, int64_t index)
{
    // The packet only points at the caller's bytes and does not own them. The index is the frame
    // number, used as both pts and dts, and every raw frame is marked as a key frame.
    ffmpeg::Packet packet = ffmpeg::makePacket();
    if (!packet)
        return AVERROR(ENOMEM);
    packet->data = const_cast<uint8_t*>(dib);
    packet->size = int(size);
    packet->pts = packet->dts = index;
    packet->flags = AV_PKT_FLAG_KEY;
    return writePacket(packet.get());
}

int AviMuxer::writePacket(AVPacket* packet)
{
    packet->stream_index = stream_->index;
    // Each packet lasts one frame in the header's time base before rescaling.
    packet->duration = 1;
    av_packet_rescale_ts(packet, AVRational{header_.frameTime, header_.timeUnits}, stream_->time_base);
    int result = av_write_frame(context_.get(), packet);
    // av_write_frame can succeed while the I/O context has recorded a failed write, so that error
    // is checked too.
    if (result >= 0)
        result = context_->pb->error;
    return result < 0 ? result : 0;
}

int AviMuxer::finish()
{
    // The trailer writes the index; the context is released before the file closes. The stream
    // header is patched only when both succeeded, replacing the muxer's own values for those
    // words.
    int result = av_write_trailer(context_.get());
    context_.reset();
    const int closed = file_.close();
    if (result >= 0)
        result = closed;
    if (result >= 0)
        result = PatchAviStreamHeader(path_, header_);
    return result < 0 ? result : 0;
}

int PatchAviStreamHeader(const QString& path, const AviStreamHeader& header)
{
    // The file is reopened for reading and writing: QFile reads the chunks, and pwrite writes at
    // absolute offsets without moving the file offset.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return AVERROR(errno);
    // EIO stands when QFile cannot take over the descriptor.
    int result = AVERROR(EIO);
    {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            result = patchStreamHeader(file, fd, header);
    }
    // A write error the file system deferred shows here.
    if (::close(fd) != 0 && result >= 0)
        result = AVERROR(errno);
    return result;
}
