#pragma once
// Hand-built GIF files for the import tests: a four-colour global table and
// frames whose LZW data sends a clear code before every pixel, so the bytes
// stay simple to write (and to break on purpose).
#include <QByteArray>
#include <QColor>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace gif_bytes {

// The global colour table: black, red, green, blue.
inline const QColor kPalette[4] = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

struct Frame {
    int left = 0, top = 0, width = 1, height = 1;
    int colorIndex = 1;  // every pixel
    int delay = -1;      // hundredths; -1 writes no graphic control extension
};

inline void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline QByteArray header(int screenWidth, int screenHeight)
{
    QByteArray out("GIF89a");
    put16(out, screenWidth);
    put16(out, screenHeight);
    out.append(char(0x81));  // global table of 4 entries
    out.append('\0');
    out.append('\0');
    for (const QColor& c : kPalette) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    return out;
}

// Frames larger than this get the data of their first pixels only: the huge
// ones are meant to be cut short by the test anyway.
constexpr int64_t kMaxEncodedPixels = 1 << 16;

// LZW data with minimum code size `codeSize`: clear, pixel, clear, pixel, ..., end.
inline QByteArray imageData(int64_t pixels, int colorIndex, int codeSize = 2)
{
    pixels = std::min(pixels, kMaxEncodedPixels);
    const int clear = 1 << codeSize;
    const int width = codeSize + 1;
    std::vector<uint8_t> bytes;
    uint32_t buffer = 0;
    int bits = 0;
    const auto putCode = [&](int code) {
        buffer |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int64_t i = 0; i < pixels; ++i) {
        putCode(clear);
        putCode(colorIndex);
    }
    putCode(clear + 1);
    if (bits > 0)
        bytes.push_back(uint8_t(buffer & 0xFF));
    QByteArray out;
    out.append(char(codeSize));
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        out.append(char(n));
        out.append(reinterpret_cast<const char*>(bytes.data() + at), qsizetype(n));
    }
    out.append('\0');
    return out;
}

inline QByteArray frame(const Frame& f)
{
    QByteArray out;
    if (f.delay >= 0) {
        out.append("\x21\xF9\x04\x00", 4);
        put16(out, f.delay);
        out.append("\x00\x00", 2);
    }
    out.append(char(0x2C));
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    out.append('\0');
    out.append(imageData(int64_t(f.width) * f.height, f.colorIndex));
    return out;
}

inline QByteArray gif(int screenWidth, int screenHeight, const std::vector<Frame>& frames)
{
    QByteArray out = header(screenWidth, screenHeight);
    for (const Frame& f : frames)
        out.append(frame(f));
    out.append(char(0x3B));
    return out;
}

} // namespace gif_bytes
