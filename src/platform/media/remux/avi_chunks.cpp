#include "platform/media/remux/avi_chunks.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// No sane header list comes near this; a larger one is damage, not data.
constexpr qint64 kMaxHeaderListBytes = 16 << 20;

constexpr uint32_t fourcc(const char (&text)[5])
{
    return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8 | uint32_t(uchar(text[2])) << 16
        | uint32_t(uchar(text[3])) << 24;
}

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

// An OpenDML standard index chunk ("ix00", "ix01", ...).
bool isIndexChunk(uint32_t id) { return (id & 0xffff) == (fourcc("ix00") & 0xffff); }

// Chunks a data list may hold: a kind that a cut may leave half there.
bool isKnownChunk(uint32_t id)
{
    return streamOfChunk(id) >= 0 || isIndexChunk(id) || id == fourcc("LIST") || id == fourcc("RIFF")
        || id == fourcc("JUNK") || id == fourcc("idx1");
}

struct Chunk {
    uint32_t id = 0;
    uint32_t listType = 0;   // for "RIFF" and "LIST"
    qint64 data = 0;         // offset of the payload
    qint64 size = 0;
    bool cut = false;        // a list of a file cut short: `size` is what the file holds of it

    bool isList(uint32_t type) const { return id == fourcc("LIST") && listType == type; }
    qint64 listData() const { return data + 4; }
    qint64 end() const { return data + size; }
    qint64 next() const { return end() + (size & 1); }   // chunks are word aligned
};

class ChunkFile {
public:
    ChunkFile(QIODevice& file, const QString& path) : path_(path), file_(file), size_(file.size()) {}

    qint64 size() const { return size_; }

    // Bytes someone else holds already (see AviChunkCheck::Lender), asked
    // first for each small read.
    using Lender = std::function<bool(qint64 offset, void* into, qint64 size)>;
    void setLender(Lender lender) { lender_ = std::move(lender); }

    [[noreturn]] void damaged() const
    {
        throw KelvaraError(path_ + QStringLiteral(": the file is truncated or damaged"));
    }

    // The chunk at `offset`, whose payload must end by `end`. Where `end` is
    // the end of a file cut short, a list that runs past it is cut to it,
    // and a chunk of a known kind that runs past it is where the file was
    // cut: nullopt then. Anything else that runs past its end is damage.
    std::optional<Chunk> chunkAt(qint64 offset, qint64 end)
    {
        const bool atCut = cutShort_ && end == size_;
        uchar head[12];
        if (offset + 8 > end || read(offset, head, 8) != 8)
            return cutHere(atCut, offset);
        Chunk chunk{qFromLittleEndian<uint32_t>(head), 0, offset + 8, qFromLittleEndian<uint32_t>(head + 4)};
        const bool list = chunk.id == fourcc("LIST") || chunk.id == fourcc("RIFF");
        if (chunk.end() > end) {
            if (!atCut || !isKnownChunk(chunk.id))
                damaged();
            if (!list)
                return cutHere(atCut, offset);
            chunk.size = end - chunk.data;
            chunk.cut = true;
        }
        if (list) {
            if (chunk.size < 4 || read(chunk.data, head + 8, 4) != 4)
                return cutHere(atCut && chunk.cut, offset);
            chunk.listType = qFromLittleEndian<uint32_t>(head + 8);
        }
        return chunk;
    }

    // Calls visit for each chunk of [begin, end); a missing pad byte at the
    // very end is tolerated, and so are fewer than 8 bytes after the last
    // chunk of a list the file holds whole.
    void forEachChunk(qint64 begin, qint64 end, const std::function<void(const Chunk&)>& visit)
    {
        qint64 offset = begin;
        while (offset + 8 <= end) {
            const std::optional<Chunk> chunk = chunkAt(offset, end);
            if (!chunk)
                return;
            visit(*chunk);
            offset = chunk->next();
        }
        if (offset < end && cutShort_ && end == size_)
            cutAt_ = std::min(cutAt_, offset);
    }

    // Whether the file's last RIFF part runs past its end: a recording whose
    // writer was stopped. Known once forEachPart has been called.
    bool cutShort() const { return cutShort_; }
    void setCutShort() { cutShort_ = true; }
    // In a file cut short: where the chunks it holds whole end, as far as
    // the walks so far have seen.
    qint64 cutAt() const { return std::min(cutAt_, size_); }

    // Whether all of `size` bytes at `offset` could be read.
    bool tryRead(qint64 offset, void* into, qint64 size) { return offset >= 0 && read(offset, into, size) == size; }

    // Exactly `size` bytes at `offset`, or the file is damaged.
    void readFully(qint64 offset, void* into, qint64 size)
    {
        if (read(offset, into, size) != size)
            damaged();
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
            cutShort_ = cutShort_ || offset + 8 + qFromLittleEndian<uint32_t>(magic + 4) > size_;
            const std::optional<Chunk> part = chunkAt(offset, size_);
            if (!part)
                return;
            visit(*part);
            offset = part->next();
        }
    }

private:
    // A chunk that runs past the end of a file cut short, at `offset`; any
    // other that runs past its end is damage.
    std::optional<Chunk> cutHere(bool atCut, qint64 offset)
    {
        if (!atCut)
            damaged();
        cutAt_ = std::min(cutAt_, offset);
        return std::nullopt;
    }

    // Chunk headers are read through a window of the file: one read covers
    // the headers of a run of small chunks (audio, index entries), and a
    // large file has a hundred thousand headers.
    static constexpr qint64 kWindowBytes = 16 << 10;

    qint64 read(qint64 offset, void* into, qint64 size)
    {
        if (lender_ && size <= kWindowBytes && lender_(offset, into, size))
            return size;
        if (size > kWindowBytes)
            return readFile(offset, into, size);
        if (offset < windowStart_ || offset + size > windowStart_ + windowSize_) {
            window_.resize(size_t(kWindowBytes));
            windowStart_ = offset;
            windowSize_ = std::max<qint64>(readFile(offset, window_.data(), kWindowBytes), 0);
        }
        const qint64 got = std::clamp<qint64>(windowStart_ + windowSize_ - offset, 0, size);
        std::memcpy(into, window_.data() + (offset - windowStart_), size_t(got));
        return got;
    }

    // pread where the device is a file: no seek before each read.
    qint64 readFile(qint64 offset, void* into, qint64 size)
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
    bool cutShort_ = false;
    qint64 cutAt_ = std::numeric_limits<qint64>::max();
    std::vector<uchar> window_;
    qint64 windowStart_ = 0;
    qint64 windowSize_ = 0;
    Lender lender_;
};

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

int FirstAviStream(const std::vector<AviStreamInfo>& streams, const char (&type)[5])
{
    const uint32_t wanted = qFromLittleEndian<uint32_t>(type);
    const auto found = std::find_if(streams.begin(), streams.end(),
                                    [wanted](const AviStreamInfo& stream) { return stream.type == wanted; });
    return found == streams.end() ? -1 : int(found - streams.begin());
}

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
            // A cut that reaches the header list leaves nothing to copy by.
            if (file.cutShort() && list.end() >= file.size())
                file.damaged();
            file.forEachChunk(list.listData(), list.end(), [&](const Chunk& strl) {
                if (!strl.isList(fourcc("strl")))
                    return;
                AviStreamInfo stream;
                file.forEachChunk(strl.listData(), strl.end(), [&](const Chunk& chunk) {
                    if (chunk.id == fourcc("strh") && chunk.size >= 4) {
                        stream.header = file.payload(chunk);
                        stream.type = qFromLittleEndian<uint32_t>(stream.header.constData());
                    }
                    else if (chunk.id == fourcc("strf"))
                        stream.format = file.payload(chunk);
                    else if (chunk.id == fourcc("indx") && chunk.size <= kMaxHeaderListBytes)
                        stream.superIndex = file.payload(chunk);
                });
                streams.push_back(std::move(stream));
            });
        });
        if (!headerSeen)
            file.damaged();
    });
    return streams;
}

namespace {

constexpr uint32_t kIdx1KeyFrame = 0x10;              // AVIIF_KEYFRAME
constexpr uint32_t kStandardIndexDelta = 0x80000000u;  // size bit of a frame that is not a key frame

// The two letters after a data chunk's stream number ("dc" of "00dc").
constexpr uint32_t kindOf(uint32_t id) { return id >> 16; }
constexpr uint32_t kind(const char (&text)[3]) { return uint32_t(uchar(text[0])) | uint32_t(uchar(text[1])) << 8; }

struct IndexEntry {
    int64_t data;   // where the chunk's payload starts
    bool key;
};

// The entries the indexes of one kind give a stream, in the order stored,
// read a block at a time: an index may hold millions of entries.
class IndexCursor {
public:
    IndexCursor(ChunkFile& file, int stream) : file_(file), stream_(stream) {}

    // An OpenDML standard index ("ix##"): a base offset and, per chunk, the
    // payload's offset from it and its size with the top bit set for frames
    // that are not key frames. Other kinds of index are not ours to use.
    void addStandardIndex(const Chunk& chunk)
    {
        uchar head[24];
        if (chunk.size < 24)
            return;
        file_.readFully(chunk.data, head, 24);
        const bool chunksOfOneStream = qFromLittleEndian<uint16_t>(head) == 2 && head[2] == 0 && head[3] == 1;
        if (!chunksOfOneStream || streamOfChunk(qFromLittleEndian<uint32_t>(head + 8)) != stream_)
            return;
        const qint64 count = std::min<qint64>(qFromLittleEndian<uint32_t>(head + 4), (chunk.size - 24) / 8);
        ranges_.push_back({chunk.data + 24, count, 8, int64_t(qFromLittleEndian<uint64_t>(head + 12))});
    }

    // The old index ("idx1"): per chunk its id, flags, and the offset of its
    // header from the "movi" word of the first data list (or, in some
    // writers' files, from the file's start; the stream's first chunk, at
    // `firstChunk`, tells which).
    void addOldIndex(const Chunk& chunk, qint64 moviWord, int64_t firstChunk)
    {
        ranges_.push_back({chunk.data, chunk.size / 16, 16, 0});
        oldBases_ = {int64_t(moviWord), int64_t(0)};
        firstChunk_ = firstChunk;
    }

    // The first entry that starts at `data` or later, after the ones before
    // it; null when there is none.
    const IndexEntry* seek(int64_t data)
    {
        while ((!current_ || current_->data < data) && next())
            ;
        return current_ && current_->data >= data ? &*current_ : nullptr;
    }

    // Whether the entries read so far came in file order.
    bool ordered() const { return ordered_; }

private:
    struct Range {
        qint64 begin;
        qint64 count;
        int entrySize;
        int64_t base;
    };

    bool next()
    {
        while (range_ < ranges_.size()) {
            const Range& range = ranges_[range_];
            if (index_ == range.count) {
                ++range_;
                index_ = 0;
                continue;
            }
            const std::optional<IndexEntry> entry = decode(range, entryAt(range, index_++));
            if (!entry)
                continue;
            ordered_ = ordered_ && (!current_ || entry->data >= current_->data);
            current_ = entry;
            return true;
        }
        current_.reset();
        return false;
    }

    const uchar* entryAt(const Range& range, qint64 index)
    {
        constexpr qint64 kBlockEntries = 4096;
        if (range_ != blockRange_ || index < blockFirst_ || index >= blockFirst_ + kBlockEntries) {
            const qint64 entries = std::min(kBlockEntries, range.count - index);
            block_.resize(size_t(kBlockEntries * range.entrySize));
            file_.readFully(range.begin + index * range.entrySize, block_.data(), entries * range.entrySize);
            blockRange_ = range_;
            blockFirst_ = index;
        }
        return block_.data() + (index - blockFirst_) * range.entrySize;
    }

    std::optional<IndexEntry> decode(const Range& range, const uchar* entry)
    {
        if (range.entrySize == 8) {
            const uint32_t size = qFromLittleEndian<uint32_t>(entry + 4);
            return IndexEntry{range.base + qFromLittleEndian<uint32_t>(entry), !(size & kStandardIndexDelta)};
        }
        if (streamOfChunk(qFromLittleEndian<uint32_t>(entry)) != stream_)
            return std::nullopt;
        const int64_t offset = qFromLittleEndian<uint32_t>(entry + 8);
        if (!oldBase_) {
            oldBase_ = -1;   // neither: the index cannot be placed
            for (const int64_t candidate : oldBases_)
                if (candidate + offset == firstChunk_)
                    oldBase_ = candidate;
        }
        if (*oldBase_ < 0)
            return std::nullopt;
        return IndexEntry{*oldBase_ + offset + 8, (qFromLittleEndian<uint32_t>(entry + 4) & kIdx1KeyFrame) != 0};
    }

    ChunkFile& file_;
    int stream_;
    std::vector<Range> ranges_;
    std::vector<int64_t> oldBases_;
    int64_t firstChunk_ = -1;
    std::optional<int64_t> oldBase_;
    size_t range_ = 0;
    qint64 index_ = 0;
    std::vector<uchar> block_;
    size_t blockRange_ = SIZE_MAX;
    qint64 blockFirst_ = 0;
    std::optional<IndexEntry> current_;
    bool ordered_ = true;
};

// What the RIFF parts hold at their top level: the data lists, the first
// part's main header and idx1, and the OpenDML standard indexes in file
// order (`onDataList`, called with each data list once its end is known,
// may add the ones inside it).
struct Layout {
    QByteArray mainHeader;
    std::vector<AviDataList> dataLists;
    qint64 firstMoviWord = -1;
    std::optional<Chunk> oldIndex;
    std::vector<Chunk> standardIndexes;
    int parts = 0;
};

// Chunks that belong in a data list. A writer that got a data list's size
// wrong leaves the rest of its chunks at the top level of the RIFF part,
// right behind it: the list runs on over them.
bool belongsInDataList(const Chunk& chunk)
{
    return streamOfChunk(chunk.id) >= 0 || isIndexChunk(chunk.id) || chunk.isList(fourcc("rec "))
        || chunk.id == fourcc("JUNK");
}

void readLayout(ChunkFile& file, Layout& layout, const std::function<void(const AviDataList&)>& onDataList = {})
{
    file.forEachPart([&](const Chunk& riff) {
        const bool firstPart = layout.parts++ == 0;
        bool open = false;   // the last data list may run on
        const auto close = [&] {
            if (std::exchange(open, false) && onDataList)
                onDataList(layout.dataLists.back());
        };
        file.forEachChunk(riff.listData(), riff.end(), [&](const Chunk& chunk) {
            if (open && belongsInDataList(chunk)) {
                layout.dataLists.back().end = chunk.end();
                return;
            }
            close();
            if (chunk.isList(fourcc("movi"))) {
                if (layout.firstMoviWord < 0)
                    layout.firstMoviWord = chunk.data;
                layout.dataLists.push_back({chunk.listData(), chunk.end()});
                open = true;
            } else if (firstPart && chunk.isList(fourcc("hdrl"))) {
                file.forEachChunk(chunk.listData(), chunk.end(), [&](const Chunk& header) {
                    if (header.id == fourcc("avih") && layout.mainHeader.isEmpty())
                        layout.mainHeader = file.payload(header);
                });
            } else if (firstPart && chunk.id == fourcc("idx1")) {
                layout.oldIndex = chunk;
            } else if (isIndexChunk(chunk.id)) {
                layout.standardIndexes.push_back(chunk);
            }
        });
        close();
    });
}

// Gives every chunk its key-frame flag; false when the indexes miss one or
// are out of order. Where both kinds list a chunk the OpenDML one counts.
bool applyKeyFrames(AviChunkList& chunks, IndexCursor& standard, IndexCursor& old)
{
    bool found = true;
    chunks.update([&](AviChunkRef& chunk) {
        if (!found)
            return;
        const IndexEntry* entry = standard.seek(chunk.data());
        if (!entry || entry->data != chunk.data())
            entry = old.seek(chunk.data());
        found = entry && entry->data == chunk.data();
        if (found)
            chunk.key = entry->key;
    });
    return found && standard.ordered() && old.ordered();
}

} // namespace

std::optional<AviChunkMap> MapAviChunks(QIODevice& device, const QString& path, int video, int audio,
                                        const ChunkWalkGoOn& goOn)
{
    constexpr int kChunksBetweenQuestions = 4096;
    struct Stopped {};
    ChunkFile file(device, path);
    AviChunkMap map;
    map.copyable = true;
    Layout layout;
    int chunks = 0;
    std::function<void(const Chunk&)> visitMovi = [&](const Chunk& chunk) {
        if (++chunks % kChunksBetweenQuestions == 0 && goOn && !goOn())
            throw Stopped{};
        if (chunk.isList(fourcc("rec "))) {
            file.forEachChunk(chunk.listData(), chunk.end(), visitMovi);
            return;
        }
        if (isIndexChunk(chunk.id)) {
            layout.standardIndexes.push_back(chunk);
            return;
        }
        const int stream = streamOfChunk(chunk.id);
        const AviChunkRef ref{chunk.data - 8, uint32_t(chunk.size), chunk.id, false};
        if (stream == video && video >= 0) {
            map.copyable = map.copyable && (kindOf(chunk.id) == kind("dc") || kindOf(chunk.id) == kind("db"));
            map.video.push_back(ref);
        } else if (stream == audio && audio >= 0) {
            map.copyable = map.copyable && kindOf(chunk.id) == kind("wb");
            map.audio.push_back(ref);
            map.audioBytes += ref.size;
        }
    };
    try {
        readLayout(file, layout, [&](const AviDataList& list) { file.forEachChunk(list.begin, list.end, visitMovi); });
    } catch (const Stopped&) {
        return std::nullopt;
    }
    map.mainHeader = layout.mainHeader;
    map.dataLists = layout.dataLists;
    map.cutAt = file.cutShort() ? file.cutAt() : -1;
    IndexCursor standard(file, video);
    for (const Chunk& index : layout.standardIndexes)
        standard.addStandardIndex(index);
    IndexCursor old(file, video);
    if (layout.oldIndex && !map.video.empty())
        old.addOldIndex(*layout.oldIndex, layout.firstMoviWord, AviChunkList::Cursor(map.video)[0].offset);
    map.copyable = map.copyable && applyKeyFrames(map.video, standard, old);
    return map;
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
    Layout layout;
    try {
        readLayout(file, layout, [&](const AviDataList& list) { file.forEachChunk(list.begin, list.end, visitMovi); });
    } catch (const Stopped&) {
        return std::nullopt;
    }
    return bytes;
}

namespace {

constexpr uint32_t kMaxChunkSize = 0x7fffffffu;   // the size bits of a standard index entry


// One stream's chunks as its index entries give them: each a chunk of the
// stream's kind lying after the one before inside a data list.
class PlannedList {
public:
    PlannedList(AviChunkList& chunks, const std::vector<AviDataList>& dataLists, int stream, bool video)
        : chunks_(chunks), dataLists_(dataLists), stream_(stream), video_(video)
    {
    }

    int stream() const { return stream_; }
    uint64_t bytes() const { return bytes_; }

    // False, keeping nothing, when the chunk is not one the list can take:
    // the plan is given up then.
    bool add(AviChunkRef chunk)
    {
        const uint32_t type = kindOf(chunk.id);
        const bool plain = streamOfChunk(chunk.id) == stream_
            && (video_ ? type == kind("dc") || type == kind("db") : type == kind("wb"))
            && chunk.offset >= end_ && inDataList(chunk);
        if (!plain)
            return false;
        if (!video_)
            chunk.key = false;
        chunks_.push_back(chunk);
        bytes_ += chunk.size;
        end_ = chunk.storedEnd();
        return true;
    }

private:
    // Data lists come in file order, as the chunks must.
    bool inDataList(const AviChunkRef& chunk)
    {
        while (list_ < dataLists_.size() && dataLists_[list_].end < chunk.data() + chunk.size)
            ++list_;
        return list_ < dataLists_.size() && chunk.offset >= dataLists_[list_].begin;
    }

    AviChunkList& chunks_;
    const std::vector<AviDataList>& dataLists_;
    int stream_;
    bool video_;
    uint64_t bytes_ = 0;
    int64_t end_ = 0;
    size_t list_ = 0;
};

// Calls `visit` with each entry of `count` entries of `entrySize` bytes
// from `begin`, read a block at a time, while it returns true; false when it
// said no or the entries cannot be read. A lying index stops there, however
// many entries it claims.
template <typename Visit>
bool forEachEntry(ChunkFile& file, qint64 begin, qint64 count, int entrySize, Visit visit)
{
    constexpr qint64 kBlockEntries = 4096;
    std::vector<uchar> block(size_t(std::min(count, kBlockEntries) * entrySize));
    for (qint64 first = 0; first < count; first += kBlockEntries) {
        const qint64 entries = std::min(kBlockEntries, count - first);
        if (!file.tryRead(begin + first * entrySize, block.data(), entries * entrySize))
            return false;
        for (qint64 i = 0; i < entries; ++i)
            if (!visit(block.data() + i * entrySize))
                return false;
    }
    return true;
}

// The chunks of the OpenDML standard index chunk at `offset`; false when it
// is not one of `list`'s stream or cannot be read.
bool addStandardIndex(ChunkFile& file, qint64 offset, PlannedList& list)
{
    uchar head[32];
    if (!file.tryRead(offset, head, 32) || !isIndexChunk(qFromLittleEndian<uint32_t>(head)))
        return false;
    const qint64 size = qFromLittleEndian<uint32_t>(head + 4);
    const uchar* index = head + 8;
    const uint32_t id = qFromLittleEndian<uint32_t>(index + 8);
    const bool chunksOfOneStream = qFromLittleEndian<uint16_t>(index) == 2 && index[2] == 0 && index[3] == 1;
    if (size < 24 || !chunksOfOneStream || streamOfChunk(id) != list.stream())
        return false;
    const qint64 count = std::min<qint64>(qFromLittleEndian<uint32_t>(index + 4), (size - 24) / 8);
    const int64_t base = int64_t(qFromLittleEndian<uint64_t>(index + 12));
    if (base < 0 || base > file.size())
        return false;
    return forEachEntry(file, offset + 32, count, 8, [&](const uchar* entry) {
        const uint32_t sizeField = qFromLittleEndian<uint32_t>(entry + 4);
        return list.add({base + qFromLittleEndian<uint32_t>(entry) - 8, sizeField & kMaxChunkSize, id,
                         !(sizeField & kStandardIndexDelta)});
    });
}

// The standard indexes an OpenDML super index names; false when it is not
// an index of indexes or one of them cannot be read.
bool addSuperIndex(ChunkFile& file, const QByteArray& superIndex, PlannedList& list)
{
    const auto* head = reinterpret_cast<const uchar*>(superIndex.constData());
    if (superIndex.size() < 24 || qFromLittleEndian<uint16_t>(head) != 4 || head[3] != 0)
        return false;
    const qint64 count = std::min<qint64>(qFromLittleEndian<uint32_t>(head + 4), (superIndex.size() - 24) / 16);
    for (qint64 i = 0; i < count; ++i) {
        const uint64_t offset = qFromLittleEndian<uint64_t>(head + 24 + 16 * i);
        if (offset > uint64_t(file.size()) || !addStandardIndex(file, qint64(offset), list))
            return false;
    }
    return true;
}

// The chunks idx1 gives the streams of `lists`. Its offsets count from the
// "movi" word of the data list or, in some writers' files, from the file's
// start: the one where the first entry finds its chunk.
bool addOldIndex(ChunkFile& file, const Layout& layout, const std::vector<PlannedList*>& lists)
{
    if (!layout.oldIndex || layout.parts != 1)
        return false;
    const Chunk& index = *layout.oldIndex;
    std::optional<int64_t> base;
    const auto placed = [&](const uchar* entry) {
        uchar head[8];
        for (const int64_t candidate : {int64_t(layout.firstMoviWord), int64_t(0)})
            if (file.tryRead(candidate + qFromLittleEndian<uint32_t>(entry + 8), head, 8)
                && std::memcmp(head, entry, 4) == 0 && std::memcmp(head + 4, entry + 12, 4) == 0)
                return std::optional<int64_t>(candidate);
        return std::optional<int64_t>(-1);
    };
    return forEachEntry(file, index.data, index.size / 16, 16, [&](const uchar* entry) {
        const int stream = streamOfChunk(qFromLittleEndian<uint32_t>(entry));
        for (PlannedList* list : lists) {
            if (list->stream() != stream)
                continue;
            if (!base)
                base = placed(entry);
            if (!list->add({*base < 0 ? -1 : *base + qFromLittleEndian<uint32_t>(entry + 8),
                            qFromLittleEndian<uint32_t>(entry + 12), qFromLittleEndian<uint32_t>(entry),
                            (qFromLittleEndian<uint32_t>(entry + 4) & kIdx1KeyFrame) != 0}))
                return false;
        }
        return true;
    });
}

} // namespace

std::optional<AviChunkMap> PlanAviChunks(QIODevice& device, const QString& path,
                                         const std::vector<AviStreamInfo>& streams, int video, int audio)
{
    ChunkFile file(device, path);
    Layout layout;
    readLayout(file, layout);
    AviChunkMap map;
    map.mainHeader = std::move(layout.mainHeader);
    map.dataLists = layout.dataLists;
    std::vector<PlannedList> lists;
    lists.reserve(2);
    if (video >= 0)
        lists.emplace_back(map.video, layout.dataLists, video, true);
    if (audio >= 0)
        lists.emplace_back(map.audio, layout.dataLists, audio, false);
    std::vector<PlannedList*> fromOldIndex;
    for (PlannedList& list : lists) {
        const QByteArray& superIndex = streams[size_t(list.stream())].superIndex;
        if (superIndex.isEmpty())
            fromOldIndex.push_back(&list);
        else if (!addSuperIndex(file, superIndex, list))
            return std::nullopt;
    }
    if (!fromOldIndex.empty() && !addOldIndex(file, layout, fromOldIndex))
        return std::nullopt;
    map.audioBytes = audio >= 0 ? lists.back().bytes() : 0;
    map.copyable = true;
    map.fromIndexes = true;
    map.cutAt = file.cutShort() ? file.cutAt() : -1;
    return map;
}

struct AviChunkCheck::State {
    State(QIODevice& device, const QString& path, const AviChunkMap& map) : path(path), file(device, path), map(map)
    {
        if (map.cutAt >= 0)
            file.setCutShort();
    }

    // The next chunk of `list` must be `chunk`.
    void expect(AviChunkList::Cursor& cursor, const AviChunkList& list, size_t& next, const Chunk& chunk)
    {
        const bool same = next < list.size() && cursor[next].offset == chunk.data - 8
            && cursor[next].size == uint64_t(chunk.size) && cursor[next].id == chunk.id;
        if (!same)
            mismatch();
        ++next;
    }

    [[noreturn]] void mismatch() const
    {
        throw AviIndexMismatch(path + QStringLiteral(": the file's index does not match its chunks"));
    }

    struct Open {
        qint64 at;
        qint64 end;
    };

    QString path;
    ChunkFile file;
    const AviChunkMap& map;
    int video = -1;
    int audio = -1;
    AviChunkList::Cursor videoChunks{map.video};
    AviChunkList::Cursor audioChunks{map.audio};
    size_t videoNext = 0;
    size_t audioNext = 0;
    size_t dataList = 0;        // the next data list to open
    std::vector<Open> open;     // the data list being walked and the "rec " lists in it
    bool ahead = false;
};

AviChunkCheck::AviChunkCheck(QIODevice& device, const QString& path, const AviChunkMap& map, int video, int audio,
                             Lender lender)
    : state_(std::make_unique<State>(device, path, map))
{
    State& d = *state_;
    d.video = video;
    d.audio = audio;
    if (lender)
        d.file.setLender([&d, lender = std::move(lender)](qint64 offset, void* into, qint64 size) {
            return lender(offset, into, size, d.ahead);
        });
}

AviChunkCheck::~AviChunkCheck() = default;

void AviChunkCheck::upTo(int64_t offset, bool ahead)
{
    State& d = *state_;
    d.ahead = ahead;
    for (;;) {
        if (d.open.empty()) {
            if (d.dataList == d.map.dataLists.size())
                return;
            const AviDataList& list = d.map.dataLists[d.dataList++];
            d.open.push_back({list.begin, list.end});
        }
        State::Open& top = d.open.back();
        if (top.at + 8 > top.end) {
            d.open.pop_back();
            continue;
        }
        if (top.at > offset)
            return;
        const std::optional<Chunk> found = d.file.chunkAt(top.at, top.end);
        if (!found) {   // where the file was cut
            top.at = top.end;
            continue;
        }
        const Chunk& chunk = *found;
        top.at = chunk.next();
        const int stream = streamOfChunk(chunk.id);
        if (chunk.isList(fourcc("rec ")))
            d.open.push_back({chunk.listData(), chunk.end()});
        else if (stream == d.video && d.video >= 0)
            d.expect(d.videoChunks, d.map.video, d.videoNext, chunk);
        else if (stream == d.audio && d.audio >= 0)
            d.expect(d.audioChunks, d.map.audio, d.audioNext, chunk);
    }
}

void AviChunkCheck::finish()
{
    upTo(std::numeric_limits<int64_t>::max(), true);
    const State& d = *state_;
    if (d.videoNext != d.map.video.size() || d.audioNext != d.map.audio.size())
        d.mismatch();
}
