/*
 * Reads and writes the resolution box inside a JP2 file's "jp2h" header box. Both functions walk
 * the file as a flat list of length-prefixed boxes, find "jp2h", then walk its children the same
 * way. insert appends a "res " superbox holding "resc" and "resd" boxes and enlarges the "jp2h"
 * length. apply reads the first usable of those boxes back into the picture's dots per metre. Any
 * level whose lengths cannot be followed leaves the bytes or the picture untouched.
 */
#include "platform/image/jp2_resolution.h"

#include <QtEndian>
#include <cmath>
#include <optional>

namespace Jp2Resolution {

namespace {

// A header is a 4-byte big-endian length followed by a 4-byte type.
constexpr int kHeaderSize = 8;
// The body holds two 16-bit numerator and denominator pairs, then two signed exponent bytes.
constexpr int kResolutionBoxSize = kHeaderSize + 10;

struct Box {
    qsizetype start = 0; // of the box header
    qsizetype size = 0;  // header included
    QByteArray type;
};

// The boxes laid end to end in bytes[begin, end); nullopt when a length does
// not fit (extended and open-ended lengths are not followed).
std::optional<QList<Box>> boxesIn(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    QList<Box> boxes;
    for (qsizetype at = begin; at < end;) {
        if (end - at < kHeaderSize)
            return std::nullopt;
        // The length includes the header. A length below 8, such as the special values 0 and 1, or
        // one running past end, stops the walk; a length of at least 8 also ensures the loop
        // advances.
        const auto size = qsizetype(qFromBigEndian<quint32>(bytes.constData() + at));
        if (size < kHeaderSize || size > end - at)
            return std::nullopt;
        boxes.append({at, size, bytes.mid(at + 4, 4)});
        at += size;
    }
    return boxes;
}

// Returns the first box of that type.
std::optional<Box> findBox(const QList<Box>& boxes, const char* type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return box;
    return std::nullopt;
}

// Pixels per metre as numerator / denominator x 10^exponent for the vertical
// and then the horizontal direction.
QByteArray resolutionBox(const char* type, int dpi)
{
    // dpi / 0.0254 = dpi x 5000 / 127 pixels per metre.
    const int scale = dpi * 50 <= 0xffff ? 50 : 5;
    // Example: 300 dpi gives 300 * 50 = 15000, which fits 16 bits, so the box holds 15000 / 127 *
    // 10^2 = 11811 pixels per metre. At 2000 dpi, 100000 does not fit, so it holds 10000 / 127 *
    // 10^3 instead.
    const qint8 exponent = scale == 50 ? 2 : 3;
    QByteArray box(kResolutionBoxSize, '\0');
    auto* out = reinterpret_cast<uchar*>(box.data());
    qToBigEndian<quint32>(kResolutionBoxSize, out);
    memcpy(out + 4, type, 4);
    for (int direction = 0; direction < 2; ++direction) {
        // Both directions get the same value.
        qToBigEndian<quint16>(quint16(dpi * scale), out + 8 + direction * 4);
        qToBigEndian<quint16>(127, out + 10 + direction * 4);
    }
    // Vertical exponent first, then horizontal, matching the order of the pairs.
    out[16] = uchar(exponent);
    out[17] = uchar(exponent);
    return box;
}

double pixelsPerMetre(const uchar* numerator, const uchar* denominator, qint8 exponent)
{
    const int d = qFromBigEndian<quint16>(denominator);
    // A zero denominator gives 0, which apply's range check rejects.
    return d ? qFromBigEndian<quint16>(numerator) / double(d) * std::pow(10.0, exponent) : 0;
}

} // namespace

QByteArray insert(const QByteArray& jp2, int dpi)
{
    // Above 13107 dpi even the smaller scale of 5 overflows the 16-bit numerator.
    if (dpi <= 0 || dpi * 5 > 0xffff)
        return jp2;
    const auto top = boxesIn(jp2, 0, jp2.size());
    const auto header = top ? findBox(*top, "jp2h") : std::nullopt;
    if (!header)
        return jp2;
    const auto children = boxesIn(jp2, header->start + kHeaderSize, header->start + header->size);
    if (!children || findBox(*children, "res "))
        return jp2;
    QByteArray res(kHeaderSize, '\0');
    res += resolutionBox("resc", dpi);
    res += resolutionBox("resd", dpi);
    // The superbox length is written once its contents are known: 8 + 18 + 18 = 44 bytes.
    qToBigEndian<quint32>(quint32(res.size()), res.data());
    memcpy(res.data() + 4, "res ", 4);

    QByteArray result = jp2;
    // The superbox goes at the end of "jp2h"; later boxes move back, and only the "jp2h" length
    // needs changing.
    result.insert(header->start + header->size, res);
    qToBigEndian<quint32>(quint32(header->size + res.size()), result.data() + header->start);
    return result;
}

void apply(const QByteArray& jp2, QImage& picture)
{
    const auto top = boxesIn(jp2, 0, jp2.size());
    const auto header = top ? findBox(*top, "jp2h") : std::nullopt;
    const auto children = header ? boxesIn(jp2, header->start + kHeaderSize, header->start + header->size)
                                 : std::nullopt;
    const auto res = children ? findBox(*children, "res ") : std::nullopt;
    const auto kinds = res ? boxesIn(jp2, res->start + kHeaderSize, res->start + res->size) : std::nullopt;
    if (!kinds)
        return;
    // "resc" is preferred; one of the wrong size falls back to "resd".
    auto box = findBox(*kinds, "resc");
    if (!box || box->size != kResolutionBoxSize)
        box = findBox(*kinds, "resd");
    if (!box || box->size != kResolutionBoxSize)
        return;
    const auto* in = reinterpret_cast<const uchar*>(jp2.constData()) + box->start + kHeaderSize;
    const double vertical = pixelsPerMetre(in, in + 2, qint8(in[8]));
    const double horizontal = pixelsPerMetre(in + 4, in + 6, qint8(in[9]));
    // Zero, negative and very large values are discarded before being rounded to int.
    if (horizontal >= 1 && vertical >= 1 && horizontal < 1e7 && vertical < 1e7) {
        picture.setDotsPerMeterX(int(std::lround(horizontal)));
        picture.setDotsPerMeterY(int(std::lround(vertical)));
    }
}

} // namespace Jp2Resolution
