#include "platform/media/remux/avi_chunks.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

// No sane header list comes near this; a larger one is damage, not data.
constexpr qint64 kMaxHeaderListBytes = 16 << 20;

constexpr uint32_t fourcc(const char (&text)[5])
{
    return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8 | uint32_t(uchar(text[2])) << 16
        | uint32_t(uchar(text[3])) << 24;
}

struct Chunk {
    uint32_t id = 0;
    uint32_t listType = 0;   // for "RIFF" and "LIST"
    qint64 data = 0;         // offset of the payload
    qint64 size = 0;

    bool isList(uint32_t type) const { return id == fourcc("LIST") && listType == type; }
    qint64 listData() const { return data + 4; }
    qint64 end() const { return data + size; }
    qint64 next() const { return end() + (size & 1); }   // chunks are word aligned
};

class ChunkFile {
public:
    ChunkFile(QIODevice& file, const QString& path) : path_(path), file_(file), size_(file.size()) {}

    qint64 size() const { return size_; }

    [[noreturn]] void damaged() const
    {
        throw KelvaraError(path_ + QStringLiteral(": the file is truncated or damaged"));
    }

    // The chunk at `offset`, whose payload must end by `end`.
    Chunk chunkAt(qint64 offset, qint64 end)
    {
        uchar head[12];
        if (offset + 8 > end || read(offset, head, 8) != 8)
            damaged();
        Chunk chunk{qFromLittleEndian<uint32_t>(head), 0, offset + 8, qFromLittleEndian<uint32_t>(head + 4)};
        if (chunk.end() > end)
            damaged();
        if (chunk.id == fourcc("LIST") || chunk.id == fourcc("RIFF")) {
            if (chunk.size < 4 || read(chunk.data, head + 8, 4) != 4)
                damaged();
            chunk.listType = qFromLittleEndian<uint32_t>(head + 8);
        }
        return chunk;
    }

    // Calls visit for each chunk of [begin, end); a missing pad byte at the
    // very end is tolerated.
    void forEachChunk(qint64 begin, qint64 end, const std::function<void(const Chunk&)>& visit)
    {
        for (qint64 offset = begin; offset + 8 <= end;) {
            const Chunk chunk = chunkAt(offset, end);
            visit(chunk);
            offset = chunk.next();
        }
    }

    QByteArray payload(const Chunk& chunk)
    {
        if (chunk.size > kMaxHeaderListBytes)
            damaged();
        QByteArray bytes(int(chunk.size), Qt::Uninitialized);
        if (read(chunk.data, bytes.data(), chunk.size) != chunk.size)
            damaged();
        return bytes;
    }

    // The RIFF parts of the file: the first must be "AVI ", later ones "AVIX".
    void forEachPart(const std::function<void(const Chunk&)>& visit)
    {
        uchar magic[12];
        if (read(0, magic, 12) != 12 || qFromLittleEndian<uint32_t>(magic) != fourcc("RIFF")
            || qFromLittleEndian<uint32_t>(magic + 8) != fourcc("AVI "))
            throw KelvaraError(path_ + QStringLiteral(": not an AVI file"));
        for (qint64 offset = 0; offset + 12 <= size_;) {
            // Bytes after the last part (zeros a writer left, say) are not ours to judge.
            if (read(offset, magic, 12) != 12 || qFromLittleEndian<uint32_t>(magic) != fourcc("RIFF")
                || qFromLittleEndian<uint32_t>(magic + 8) != (offset == 0 ? fourcc("AVI ") : fourcc("AVIX")))
                return;
            const Chunk part = chunkAt(offset, size_);
            visit(part);
            offset = part.next();
        }
    }

private:
    // A file is read with pread, one call per chunk header instead of a
    // seek and a read: a large file has a hundred thousand of them.
    qint64 read(qint64 offset, void* into, qint64 size)
    {
        if (const auto* file = qobject_cast<QFileDevice*>(&file_); file && file->handle() >= 0) {
            ssize_t done;
            do
                done = ::pread(file->handle(), into, size_t(size), off_t(offset));
            while (done < 0 && errno == EINTR);
            return done;
        }
        return file_.seek(offset) ? file_.read(static_cast<char*>(into), size) : -1;
    }

    QString path_;
    QIODevice& file_;
    qint64 size_ = 0;
};

// The stream number of a data chunk ("01wb" is stream 1), -1 for other chunks
// (index chunks "ix01", "JUNK", ...).
int streamOfChunk(uint32_t id)
{
    const auto digit = [](uint32_t c) { return c >= '0' && c <= '9' ? int(c - '0') : -1; };
    const int tens = digit(id & 0xff);
    const int units = digit(id >> 8 & 0xff);
    if (tens < 0 || units < 0)
        return -1;
    return tens * 10 + units;
}

// The file opened for ChunkFile's many small reads at chosen offsets.
class OpenedFile {
public:
    explicit OpenedFile(const QString& path) : file_(path)
    {
        // Qt's own words for a folder name no cause the system would give.
        if (QFileInfo(path).isDir())
            throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR)));
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw KelvaraError(path + QStringLiteral(": ") + file_.errorString());
    }
    QFile& device() { return file_; }

private:
    QFile file_;
};

} // namespace

std::vector<AviStreamInfo> ReadAviStreams(const QString& path)
{
    OpenedFile file(path);
    return ReadAviStreams(file.device(), path);
}

std::optional<std::vector<uint64_t>> MeasureAviStreams(const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn)
{
    OpenedFile file(path);
    return MeasureAviStreams(file.device(), path, streamCount, goOn);
}

std::vector<AviStreamInfo> ReadAviStreams(QIODevice& device, const QString& path)
{
    ChunkFile file(device, path);
    std::vector<AviStreamInfo> streams;
    bool first = true;
    file.forEachPart([&](const Chunk& riff) {
        if (!std::exchange(first, false))
            return;
        bool headerSeen = false;
        file.forEachChunk(riff.listData(), riff.end(), [&](const Chunk& list) {
            if (!list.isList(fourcc("hdrl")) || std::exchange(headerSeen, true))
                return;
            file.forEachChunk(list.listData(), list.end(), [&](const Chunk& strl) {
                if (!strl.isList(fourcc("strl")))
                    return;
                AviStreamInfo stream;
                file.forEachChunk(strl.listData(), strl.end(), [&](const Chunk& chunk) {
                    if (chunk.id == fourcc("strh") && chunk.size >= 4)
                        stream.type = qFromLittleEndian<uint32_t>(file.payload(chunk).constData());
                    else if (chunk.id == fourcc("strf"))
                        stream.format = file.payload(chunk);
                });
                streams.push_back(std::move(stream));
            });
        });
        if (!headerSeen)
            file.damaged();
    });
    return streams;
}

std::optional<std::vector<uint64_t>> MeasureAviStreams(QIODevice& device, const QString& path, int streamCount,
                                                       const ChunkWalkGoOn& goOn)
{
    constexpr int kChunksBetweenQuestions = 4096;
    struct Stopped {};
    ChunkFile file(device, path);
    std::vector<uint64_t> bytes(size_t(std::max(streamCount, 0)), 0);
    int chunks = 0;
    std::function<void(const Chunk&)> visitMovi = [&](const Chunk& chunk) {
        if (++chunks % kChunksBetweenQuestions == 0 && goOn && !goOn())
            throw Stopped{};
        if (chunk.isList(fourcc("rec ")))
            file.forEachChunk(chunk.listData(), chunk.end(), visitMovi);
        else if (const int stream = streamOfChunk(chunk.id); stream >= 0 && stream < streamCount)
            bytes[size_t(stream)] += uint64_t(chunk.size);
    };
    try {
        file.forEachPart([&](const Chunk& riff) {
            file.forEachChunk(riff.listData(), riff.end(), [&](const Chunk& chunk) {
                if (chunk.isList(fourcc("movi")))
                    file.forEachChunk(chunk.listData(), chunk.end(), visitMovi);
            });
        });
    } catch (const Stopped&) {
        return std::nullopt;
    }
    return bytes;
}
