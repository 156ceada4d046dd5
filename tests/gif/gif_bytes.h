#pragma once
// Hand-built GIF files for the import tests: a four-colour global table (or
// one of the test's own) and frames whose LZW data sends a clear code before
// every pixel, so the bytes stay simple to write (and to break on purpose),
// or real dictionary compression where the table has to fill.
#include <QByteArray>
#include <QColor>
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace gif_bytes {

// The global colour table: black, red, green, blue.
inline const QColor kPalette[4] = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

struct Frame {
    int left = 0, top = 0, width = 1, height = 1;
    int colorIndex = 1;  // every pixel, unless `indices` are given
    int delay = -1;      // hundredths; -1 writes no graphic control extension unless one is needed below
    int disposal = 0;    // the graphic control block's disposal field, 0..7
    int transparent = -1; // the transparent index, -1 for none
    std::vector<uint8_t> indices{}; // row by row as shown; fewer than width x height end the data early
    int codeSize = 2;     // LZW minimum code size
    bool interlaced = false; // rows stored in the four interlace passes
    bool packed = false;  // dictionary compression (the table fills) instead of a clear before each pixel
};

inline void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline const std::vector<QColor> kDefaultPalette(std::begin(kPalette), std::end(kPalette));

// `palette` holds 2, 4, ... 256 colours.
inline QByteArray header(int screenWidth, int screenHeight, const std::vector<QColor>& palette = kDefaultPalette,
                         int backgroundIndex = 0)
{
    QByteArray out("GIF89a");
    put16(out, screenWidth);
    put16(out, screenHeight);
    int bits = 1;
    while ((size_t(1) << bits) < palette.size())
        ++bits;
    out.append(char(0x80 | (bits - 1)));
    out.append(char(backgroundIndex));
    out.append('\0');
    for (const QColor& c : palette) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    return out;
}

// Frames larger than this get the data of their first pixels only: the huge
// ones are meant to be cut short by the test anyway.
constexpr int64_t kMaxEncodedPixels = 1 << 16;

// Codes packed least significant bit first, then cut into sub-blocks.
class CodeWriter {
public:
    void put(int code, int width)
    {
        buffer_ |= uint32_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            bytes_.push_back(uint8_t(buffer_ & 0xFF));
            buffer_ >>= 8;
            bits_ -= 8;
        }
    }

    // The minimum code size byte, the sub-blocks and the terminator.
    QByteArray block(int codeSize)
    {
        if (bits_ > 0)
            bytes_.push_back(uint8_t(buffer_ & 0xFF));
        QByteArray out;
        out.append(char(codeSize));
        for (size_t at = 0; at < bytes_.size(); at += 255) {
            const size_t n = std::min<size_t>(255, bytes_.size() - at);
            out.append(char(n));
            out.append(reinterpret_cast<const char*>(bytes_.data() + at), qsizetype(n));
        }
        out.append('\0');
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t buffer_ = 0;
    int bits_ = 0;
};

// LZW data with minimum code size `codeSize`: clear, pixel, clear, pixel, ..., end.
inline QByteArray clearedData(const std::vector<uint8_t>& indices, int codeSize)
{
    const int clear = 1 << codeSize;
    CodeWriter writer;
    for (const uint8_t index : indices) {
        writer.put(clear, codeSize + 1);
        writer.put(index, codeSize + 1);
    }
    writer.put(clear + 1, codeSize + 1);
    return writer.block(codeSize);
}

// Plain LZW with a dictionary that fills up to code 4095 and is then kept
// without a clear code; the code width grows once the code about to be
// added no longer fits.
inline QByteArray packedData(const std::vector<uint8_t>& indices, int codeSize)
{
    const int clear = 1 << codeSize;
    int width = codeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    CodeWriter writer;
    writer.put(clear, width);
    const auto output = [&](int code) {
        writer.put(code, width);
        if (next >= (1 << width) && width < 12)
            ++width;
    };
    int string = indices.empty() ? -1 : indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const auto found = table.find({string, indices[i]});
        if (found != table.end()) {
            string = found->second;
            continue;
        }
        output(string);
        if (next < 4096)
            table[{string, indices[i]}] = next++;
        string = indices[i];
    }
    if (string >= 0)
        output(string);
    writer.put(clear + 1, width);
    return writer.block(codeSize);
}

inline QByteArray imageData(int64_t pixels, int colorIndex, int codeSize = 2)
{
    return clearedData(std::vector<uint8_t>(size_t(std::min(pixels, kMaxEncodedPixels)), uint8_t(colorIndex)),
                       codeSize);
}

// The rows of an interlaced frame in the order they are stored.
inline std::vector<uint8_t> interlace(const std::vector<uint8_t>& rows, int width, int height)
{
    std::vector<uint8_t> out;
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            out.insert(out.end(), rows.begin() + qsizetype(y) * width, rows.begin() + qsizetype(y + 1) * width);
    return out;
}

inline QByteArray frame(const Frame& f)
{
    QByteArray out;
    if (f.delay >= 0 || f.disposal != 0 || f.transparent >= 0) {
        out.append("\x21\xF9\x04", 3);
        out.append(char((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        put16(out, std::max(f.delay, 0));
        out.append(char(std::max(f.transparent, 0)));
        out.append('\0');
    }
    out.append(char(0x2C));
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    out.append(char(f.interlaced ? 0x40 : 0));
    if (f.indices.empty())
        return out.append(imageData(int64_t(f.width) * f.height, f.colorIndex, f.codeSize));
    const std::vector<uint8_t> stored = f.interlaced ? interlace(f.indices, f.width, f.height) : f.indices;
    return out.append(f.packed ? packedData(stored, f.codeSize) : clearedData(stored, f.codeSize));
}

inline QByteArray gif(int screenWidth, int screenHeight, const std::vector<Frame>& frames,
                      const std::vector<QColor>& palette = kDefaultPalette, int backgroundIndex = 0)
{
    QByteArray out = header(screenWidth, screenHeight, palette, backgroundIndex);
    for (const Frame& f : frames)
        out.append(frame(f));
    out.append(char(0x3B));
    return out;
}

} // namespace gif_bytes
