/*
 * Builds each hostile file for one extension: makeAll walks every Kind, names the path after it
 * through nameOf, and either writes bytes through detail::write or has the OS make a FIFO, a
 * symlink or a folder. Truncated files are the first half of wellFormed's bytes. Huge-dimension
 * files come from hand-built BMP, PNG, GIF or AVI headers chosen by extension. Any failure to
 * create a file is a non-fatal gtest failure, so the remaining kinds are still made.
 */
#pragma once
// Files a user may hand the program by mistake or by malice, built at test
// time: empty, lying about their size, cut short, never-ending (a FIFO, a
// link to /dev/zero), a folder with a file's name, and noise. Each kind is
// made for one extension, with the header that extension promises.
#include "../gif/gif_bytes.h"
#include "test_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hostile {

// nameOf indexes its table by this order, so a new kind needs its name at the same position.
enum class Kind { Empty, HugeDimensions, Truncated, Fifo, DevZero, Folder, Garbage };

struct File {
    Kind kind;
    QString path;
};

namespace detail {

// RIFF and BMP fields are little-endian, so both formats are built with these two helpers.
inline void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The size field counts only the body, not the pad byte added when the body is odd. A 3-byte body
// gives 4 + 4 + 3 + 1 = 12 bytes with size 3.
inline QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    return out + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// The type word sits inside the body, so the LIST size includes its 4 bytes.
inline QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// An uncompressed 24-bit AVI of `frames` frames of 8 x 8 pixels whose
// headers claim `width` x `height`.
inline QByteArray avi(quint32 width, quint32 height, int frames = 3)
{
    // Every frame holds 8 × 8 × 3 = 192 bytes, whatever the headers claim.
    constexpr quint32 kFrameBytes = 8 * 8 * 3;
    QByteArray avih;
    // The main header has 100000 microseconds per frame, the 0x10 flag saying an idx1 index
    // follows, the total frame count, one stream, then the claimed width and height.
    for (quint32 value : {100000u, 0u, 0u, 0x10u, quint32(frames), 0u, 1u, kFrameBytes, width, height, 0u, 0u, 0u, 0u})
        put32(avih, value);
    QByteArray strh("vidsDIB ", 8);
    // Scale 1 and rate 10 give the same 10 frames a second as the main header.
    for (quint32 value : {0u, 0u, 0u, 1u, 10u, 0u, quint32(frames), kFrameBytes, 0xFFFFFFFFu, 0u, 0u, 0u})
        put32(strh, value);
    QByteArray strf;
    // A 40-byte bitmap info header with 1 plane, 24 bits per pixel and no compression.
    put32(strf, 40);
    put32(strf, width);
    put32(strf, height);
    put16(strf, 1);
    put16(strf, 24);
    for (quint32 value : {0u, kFrameBytes, 0u, 0u, 0u, 0u})
        put32(strf, value);
    QByteArray movi;
    QByteArray index;
    for (int i = 0; i < frames; ++i) {
        put32(index, 0x62643030);   // "00db"
        put32(index, 0x10);         // key frame
        // Offsets count from the "movi" type word: the first frame sits at 4, the second at 4 +
        // 200 = 204, because each chunk is an 8-byte header plus 192 bytes.
        put32(index, quint32(4 + movi.size()));
        put32(index, kFrameBytes);
        // The fill bytes 0, 40 and 80 make each frame differ.
        movi += chunk("00db", QByteArray(int(kFrameBytes), char(40 * i)));
    }
    const QByteArray body = QByteArray("AVI ", 4) + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)))
                            + list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

inline QByteArray bmp(qint32 width, qint32 height)
{
    // The file size is 70 and pixels start at 54, but only 16 pixel bytes follow, whatever size
    // the header declares.
    QByteArray out("BM", 2);
    put32(out, 54 + 16);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(height));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    return out + QByteArray(16, '\x7f');
}

// Bitwise CRC-32 over the reflected polynomial, as PNG chunks need. The 0 - (crc & 1) mask is all
// ones only when the low bit is set.
inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The CRC covers the type and data but not the length.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + typed + crc;
}

inline QByteArray png(quint32 width, quint32 height)
{
    // Bytes 10 to 12 (compression, filter, interlace) stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8;   // bits per channel
    header[9] = 2;   // RGB
    // The image data is the same 8 bytes whatever dimensions IHDR claims.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

inline QByteArray hugeDimensions(const QString& extension)
{
    if (extension == QLatin1String("bmp"))
        return bmp(100000, 100000);
    if (extension == QLatin1String("png"))
        return png(100000, 100000);
    if (extension == QLatin1String("gif"))
        return gif_bytes::gif(65535, 65535, {{0, 0, 65535, 65535, 1, 10}});
    // Any extension other than bmp, png or gif, including ifo and iso, gets an AVI.
    return avi(30000, 30000);
}

// A few kilobytes of noise that never spells a known header by chance.
inline QByteArray garbage()
{
    QByteArray out(4096, '\0');
    // The seed is fixed, so the noise is the same on every run; each byte is the top byte of the
    // next state.
    quint32 state = 0x9E3779B9u;
    for (char& byte : out) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return out;
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Reported without stopping, so makeAll goes on with the remaining kinds.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

} // namespace detail

// A small file of the extension ("bmp", "png", "gif" or "avi") that opens.
inline QByteArray wellFormed(const QString& extension)
{
    if (extension == QLatin1String("gif"))
        return gif_bytes::gif(8, 8, {{0, 0, 8, 8, 1, 10}, {0, 0, 8, 8, 2, 10}});
    if (extension == QLatin1String("avi"))
        return detail::avi(8, 8);
    // Other formats come from Qt's image writer for that extension, as a 64 × 48 pattern.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    test::patternImage(64, 48).save(&buffer, extension.toLatin1().constData());
    return bytes;
}

inline const char* nameOf(Kind kind)
{
    static const char* const names[] = {"empty", "huge", "truncated", "fifo", "devzero", "folder", "garbage"};
    // Indexed by the enum value, so this table must follow Kind's order.
    return names[int(kind)];
}

// Every kind with `extension` inside `folder`, each named after its kind
// ("empty.png", "fifo.avi", ...).
inline std::vector<File> makeAll(const QString& folder, const QString& extension)
{
    std::vector<File> files;
    for (const Kind kind : {Kind::Empty, Kind::HugeDimensions, Kind::Truncated, Kind::Fifo, Kind::DevZero, Kind::Folder,
                            Kind::Garbage}) {
        // For example, folder "/tmp/x", Kind::Fifo and "png" give "/tmp/x/fifo.png".
        const QString path = folder + u'/' + QLatin1String(nameOf(kind)) + u'.' + extension;
        // The POSIX calls below take the path in the file system's local encoding.
        const QByteArray encoded = QFile::encodeName(path);
        switch (kind) {
        case Kind::Empty: detail::write(path, {}); break;
        case Kind::HugeDimensions: detail::write(path, detail::hugeDimensions(extension)); break;
        case Kind::Truncated: {
            const QByteArray whole = wellFormed(extension);
            // Integer division: 201 bytes keep the first 100.
            detail::write(path, whole.left(whole.size() / 2));
            break;
        }
        case Kind::Fifo: EXPECT_EQ(::mkfifo(encoded.constData(), 0600), 0) << path.toStdString(); break;
        case Kind::DevZero: EXPECT_EQ(::symlink("/dev/zero", encoded.constData()), 0) << path.toStdString(); break;
        case Kind::Folder: EXPECT_TRUE(QDir().mkdir(path)) << path.toStdString(); break;
        case Kind::Garbage: detail::write(path, detail::garbage()); break;
        }
        // Every kind is listed, even one whose creation failed.
        files.push_back({kind, path});
    }
    return files;
}

} // namespace hostile
