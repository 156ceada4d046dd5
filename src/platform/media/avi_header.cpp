#include "platform/media/avi_header.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <optional>

namespace {

// The header list of an AVI file sits at its start; no sane file needs more
// than this to describe its streams.
constexpr qint64 kMaxHeaderBytes = 1 << 20;

uint32_t fourcc(const char* text)
{
    return qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar*>(text));
}

struct Reader {
    const QByteArray& data;

    bool has(qint64 offset, qint64 size) const { return offset >= 0 && size >= 0 && offset + size <= data.size(); }
    uint32_t u32(qint64 offset) const
    {
        return qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar*>(data.constData() + offset));
    }
};

// Walks the chunks in [begin, end) and calls visit(id, payloadOffset, payloadSize)
// for each; stops when visit returns true. Returns whether a visit stopped the walk.
template <typename Visit>
bool forEachChunk(const Reader& reader, qint64 begin, qint64 end, Visit visit)
{
    qint64 offset = begin;
    while (reader.has(offset, 8) && offset + 8 <= end) {
        const uint32_t id = reader.u32(offset);
        const qint64 size = reader.u32(offset + 4);
        const qint64 payload = offset + 8;
        const qint64 payloadEnd = std::min<qint64>(payload + size, end);
        if (visit(id, payload, payloadEnd - payload))
            return true;
        offset = payload + size + (size & 1); // chunks are word aligned
    }
    return false;
}

// In one "strl" list: the length of its stream when the stream is video.
std::optional<uint32_t> videoStreamLength(const Reader& reader, qint64 begin, qint64 end)
{
    std::optional<uint32_t> length;
    forEachChunk(reader, begin, end, [&](uint32_t id, qint64 payload, qint64 size) {
        if (id != fourcc("strh"))
            return false;
        // AVISTREAMHEADER: fccType at 0, dwLength at 32.
        if (size >= 36 && reader.u32(payload) == fourcc("vids"))
            length = reader.u32(payload + 32);
        return true;
    });
    return length;
}

} // namespace

uint32_t AviVideoFrameCount(const QString& path)
{
    // Only a regular file: opening a FIFO would wait for a writer for ever.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    return AviVideoFrameCountFromHeader(file.read(kMaxHeaderBytes));
}

uint32_t AviVideoFrameCountFromHeader(const QByteArray& data)
{
    const Reader reader{data};
    if (!reader.has(0, 12) || reader.u32(0) != fourcc("RIFF") || reader.u32(8) != fourcc("AVI "))
        return 0;

    uint32_t frames = 0;
    auto isList = [&](uint32_t id, qint64 payload, qint64 size, const char* type) {
        return id == fourcc("LIST") && size >= 4 && reader.u32(payload) == fourcc(type);
    };
    forEachChunk(reader, 12, data.size(), [&](uint32_t id, qint64 payload, qint64 size) {
        if (!isList(id, payload, size, "hdrl"))
            return false;
        forEachChunk(reader, payload + 4, payload + size, [&](uint32_t innerId, qint64 inner, qint64 innerSize) {
            if (!isList(innerId, inner, innerSize, "strl"))
                return false;
            const std::optional<uint32_t> length = videoStreamLength(reader, inner + 4, inner + innerSize);
            if (length)
                frames = *length;
            return length.has_value();
        });
        return true;
    });
    return frames;
}
