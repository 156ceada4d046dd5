#include "platform/media/remux/avi_copy_writer.h"

#include "platform/error.h"
#include "platform/media/remux/range_copier.h"

#include <QtEndian>
#include <algorithm>

namespace {

constexpr int64_t kRiffSizeLimit = 0xFFFFFFFFll;
constexpr int kMainHeaderSize = 56;
constexpr int kExtendedHeaderSize = 248;   // "dmlh"
constexpr uint32_t kHasIndex = 0x10;       // AVIF_HASINDEX
constexpr uint32_t kMustUseIndex = 0x20;   // AVIF_MUSTUSEINDEX
constexpr uint32_t kKeyFrame = 0x10;       // AVIIF_KEYFRAME
constexpr uint32_t kDeltaFrame = 0x80000000u;
constexpr int64_t kPartHeaderSize = 24;    // "RIFF" size "AVIX" "LIST" size "movi"
constexpr int64_t kStandardIndexHeader = 32;
constexpr int64_t kStandardIndexEntry = 8;
constexpr int64_t kOldIndexEntry = 16;

void append32(QByteArray& bytes, uint32_t value)
{
    uchar word[4];
    qToLittleEndian(value, word);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

void append16(QByteArray& bytes, uint16_t value)
{
    uchar word[2];
    qToLittleEndian(value, word);
    bytes.append(reinterpret_cast<const char*>(word), 2);
}

void append64(QByteArray& bytes, uint64_t value)
{
    append32(bytes, uint32_t(value));
    append32(bytes, uint32_t(value >> 32));
}

void set32(QByteArray& bytes, int offset, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// A chunk: id, size, payload and the pad byte of an odd payload.
QByteArray chunk(const char* id, const QByteArray& payload)
{
    QByteArray bytes(id, 4);
    append32(bytes, uint32_t(payload.size()));
    bytes.append(payload);
    if (payload.size() & 1)
        bytes.append('\0');
    return bytes;
}

QByteArray list(const char* type, const QByteArray& content)
{
    return chunk("LIST", QByteArray(type, 4) + content);
}

int64_t stored(const AviChunkRef& chunk) { return 8 + int64_t(chunk.size) + (chunk.size & 1); }

// The chunk's id in a file with one stream: "01dc" becomes "00dc".
uint32_t outputId(const AviChunkRef& chunk) { return (chunk.id & 0xffff0000u) | '0' | '0' << 8; }

} // namespace

AviCopyWriter::AviCopyWriter(const AviChunkMap& map, const AviStreamInfo& stream, int fd, QString name,
                             int64_t partLimit)
    : chunks_(map.video), reader_(map.video), mainHeader_(map.mainHeader), streamHeader_(stream.header), format_(stream.format),
      fd_(fd), name_(std::move(name)), partLimit_(partLimit)
{
    if (mainHeader_.size() < kMainHeaderSize)
        mainHeader_.append(QByteArray(kMainHeaderSize - mainHeader_.size(), '\0'));
    plan();
}

// A plain file when everything fits in one part; otherwise OpenDML
// parts, whose number sets the size of the super index in the header, which
// in turn sets how much the first part holds: cut until the count holds.
void AviCopyWriter::plan()
{
    odml_ = false;
    parts_.assign(1, Part{0, chunks_.size()});
    place(parts_, int64_t(header(parts_).size()));
    if (parts_.front().end <= partLimit_)
        return;
    odml_ = true;
    for (size_t count = 1;;) {
        parts_ = cut(int64_t(header(std::vector<Part>(count)).size()));
        if (parts_.size() == count)
            break;
        count = parts_.size();
    }
    // Only a single frame of gigabytes makes a part too large for its sizes.
    const auto tooLarge = [](const Part& part) { return part.end - part.start - 8 > kRiffSizeLimit; };
    bool hugeFrame = false;
    for (size_t i = 0; i < chunks_.size() && !hugeFrame; ++i)
        hugeFrame = (reader_[i].size & kDeltaFrame) != 0;
    if (std::any_of(parts_.begin(), parts_.end(), tooLarge) || hugeFrame)
        throw KelvaraError(name_ + QStringLiteral(": a video frame is too large for an AVI file"));
}

// The chunks in parts of the limit at most (a part holds one chunk at least).
std::vector<AviCopyWriter::Part> AviCopyWriter::cut(int64_t headerSize) const
{
    std::vector<Part> parts(1);
    int64_t bytes = headerSize + kStandardIndexHeader + 8;   // the first part has idx1 too
    for (size_t i = 0; i < chunks_.size(); ++i) {
        const int64_t cost = stored(reader_[i]) + kStandardIndexEntry + (parts.size() == 1 ? kOldIndexEntry : 0);
        if (parts.back().count > 0 && bytes + cost > partLimit_) {
            parts.push_back(Part{i, 0});
            bytes = kPartHeaderSize + kStandardIndexHeader;
        }
        bytes += cost;
        ++parts.back().count;
    }
    place(parts, headerSize);
    return parts;
}

// Where each part and its pieces go.
void AviCopyWriter::place(std::vector<Part>& parts, int64_t headerSize) const
{
    int64_t position = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        Part& part = parts[k];
        part.start = position;
        part.data = k == 0 ? headerSize : position + kPartHeaderSize;
        part.moviWord = part.data - 4;
        part.index = part.data;
        for (size_t i = part.first; i < part.first + part.count; ++i)
            part.index += stored(reader_[i]);
        part.moviEnd = part.index + (odml_ ? kStandardIndexHeader + kStandardIndexEntry * int64_t(part.count) : 0);
        part.end = part.moviEnd + (k == 0 ? 8 + kOldIndexEntry * int64_t(part.count) : 0);
        position = part.end;
    }
}

QByteArray AviCopyWriter::header(const std::vector<Part>& parts) const
{
    const Part first = parts.empty() ? Part{} : parts.front();
    QByteArray main = mainHeader_;
    set32(main, 12, (qFromLittleEndian<uint32_t>(main.constData() + 12) | kHasIndex) & ~kMustUseIndex);
    set32(main, 16, uint32_t(odml_ ? first.count : chunks_.size()));   // frames of the first part
    set32(main, 24, 1);                                                  // streams
    QByteArray streamList = chunk("strh", streamHeader_) + chunk("strf", format_);
    QByteArray headerList = chunk("avih", main);
    if (odml_) {
        QByteArray superIndex;
        append16(superIndex, 4);   // longs per entry
        superIndex.append('\0');   // sub type
        superIndex.append('\0');   // an index of indexes
        append32(superIndex, uint32_t(parts.size()));
        append32(superIndex, chunks_.empty() ? 0 : outputId(reader_[0]));
        superIndex.append(QByteArray(12, '\0'));
        for (const Part& part : parts) {
            append64(superIndex, uint64_t(part.index));
            append32(superIndex, uint32_t(part.moviEnd - part.index));
            append32(superIndex, uint32_t(part.count));   // frames
        }
        streamList += chunk("indx", superIndex);
        QByteArray extended(kExtendedHeaderSize, '\0');
        set32(extended, 0, uint32_t(chunks_.size()));
        headerList += list("strl", streamList) + list("odml", chunk("dmlh", extended));
    } else {
        headerList += list("strl", streamList);
    }
    QByteArray bytes("RIFF", 4);
    append32(bytes, uint32_t(first.end - 8));
    bytes += "AVI " + list("hdrl", headerList) + "LIST";
    append32(bytes, uint32_t(first.moviEnd - first.moviWord));
    bytes += "movi";
    return bytes;
}

void AviCopyWriter::write(int64_t offset, const QByteArray& bytes)
{
    WriteFileAt(fd_, name_, offset, bytes.constData(), bytes.size());
}

void AviCopyWriter::writePartHeader(const Part& part)
{
    QByteArray bytes("RIFF", 4);
    append32(bytes, uint32_t(part.end - part.start - 8));
    bytes += "AVIXLIST";
    append32(bytes, uint32_t(part.moviEnd - part.moviWord));
    bytes += "movi";
    write(part.start, bytes);
}

size_t AviCopyWriter::add(RangeCopier& copier)
{
    const Part& part = parts_[part_];
    if (next_ == part.first) {
        cursor_ = part.data;
        if (part_ > 0)
            writePartHeader(part);
    }
    const AviChunkRef source = reader_[next_];
    const size_t last = runEnd(part);
    if (outputId(source) == source.id) {   // the stored chunk headers are the ones to write
        // Pad bytes inside the run come along; the last one is not needed.
        const AviChunkRef end = reader_[last];
        copier.copy(source.offset, fd_, name_, cursor_, end.data() + end.size - source.offset);
        cursor_ += end.offset + stored(end) - source.offset;
    } else {
        QByteArray head;
        append32(head, outputId(source));
        append32(head, source.size);
        copier.write(fd_, name_, cursor_, head.constData(), head.size());
        copier.copy(source.data(), fd_, name_, cursor_ + 8, source.size);
        cursor_ += stored(source);
    }
    // The last pad byte is skipped, not written: the file reads zero there.
    // Writes that are gathered have it written, zero, so the next chunk
    // follows on.
    static constexpr char kPad = 0;
    if ((reader_[last].size & 1) && copier.gathers())
        copier.write(fd_, name_, cursor_ - 1, &kPad, 1);
    const size_t count = last - next_ + 1;
    next_ += count;
    if (next_ == part.first + part.count) {
        closePart(part);
        ++part_;
    }
    return count;
}

// The last chunk of the run that starts at the next one: chunks of this
// part whose stored headers are kept and that follow each other in the
// source with nothing between, up to a size that keeps progress coming.
size_t AviCopyWriter::runEnd(const Part& part) const
{
    constexpr int64_t kMaxRunBytes = 16 << 20;
    const AviChunkRef first = reader_[next_];
    if (outputId(first) != first.id)
        return next_;
    size_t last = next_;
    for (int64_t end = first.storedEnd(); last + 1 < part.first + part.count; ++last) {
        const AviChunkRef following = reader_[last + 1];
        if (outputId(following) != following.id || following.offset != end
            || following.storedEnd() - first.offset > kMaxRunBytes)
            break;
        end = following.storedEnd();
    }
    return last;
}

// The part's standard index (OpenDML) and, in the first part, idx1.
void AviCopyWriter::closePart(const Part& part)
{
    QByteArray standard("ix00", 4);
    append32(standard, uint32_t(kStandardIndexHeader - 8 + kStandardIndexEntry * int64_t(part.count)));
    append16(standard, 2);     // longs per entry
    standard.append('\0');     // sub type
    standard.append('\1');     // an index of chunks
    append32(standard, uint32_t(part.count));
    append32(standard, part.count > 0 ? outputId(reader_[part.first]) : 0);
    append64(standard, uint64_t(part.start));
    append32(standard, 0);
    QByteArray old("idx1", 4);
    append32(old, uint32_t(kOldIndexEntry * int64_t(part.count)));
    int64_t position = part.data;
    for (size_t i = part.first; i < part.first + part.count; ++i) {
        const AviChunkRef& source = reader_[i];
        append32(standard, uint32_t(position + 8 - part.start));
        append32(standard, source.size | (source.key ? 0 : kDeltaFrame));
        append32(old, outputId(source));
        append32(old, source.key ? kKeyFrame : 0);
        append32(old, uint32_t(position - part.moviWord));
        append32(old, source.size);
        position += stored(source);
    }
    if (odml_)
        write(part.index, standard);
    if (part.first == 0)
        write(part.moviEnd, old);
}

void AviCopyWriter::finish()
{
    if (chunks_.empty())
        closePart(parts_.front());
    write(0, header(parts_));
}
