/*
 * Converts Qt pictures to and from the bottom-up, row-padded DIB bits of an AVI stream. PackDib
 * walks the picture's rows, placing each at its mirrored row offset, and packRow turns 32-bit
 * pixels into the layout's depth: copied, reordered to B,G,R, or mapped to colour-table indices
 * through lookups that are built on first use and shared. UnpackDib reads the same layout back,
 * turning indices into colours through layout.colorTable. The colour tables and lookups are
 * function-local statics, so they are built only once.
 */
#include "platform/media/output/dib_frame.h"

#include "platform/pixel_rows.h"

#include <array>
#include <cstring>

namespace {

// The 16 colours of the standard VGA palette, in their usual order.
constexpr QRgb kVgaColors[16] = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

constexpr int kCubeLevels = 6;                 // 0, 51, 102, ..., 255 per channel
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
// 256 − 216 = 40 greys fill the rest of an 8-bit table.
constexpr int kGreyCount = 256 - kCubeSize;    // extra greys between the cube's own

// Spreads the 40 greys evenly without reaching black or white: index 0 gives 255/41 = 6, and index
// 39 gives 40·255/41 = 248.
int greyOfRamp(int index) { return (index + 1) * 255 / (kGreyCount + 1); }

// Table order matters: index8 computes cube indices as r·36 + g·6 + b, which relies on the cube
// being appended red-outermost with the greys after it. Any other depth gives an empty table.
QVector<QRgb> makeTable(int bits)
{
    QVector<QRgb> table;
    if (bits == 1) {
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (bits == 4) {
        table = QVector<QRgb>(std::begin(kVgaColors), std::end(kVgaColors));
    } else if (bits == 8) {
        for (int r = 0; r < kCubeLevels; ++r)
            for (int g = 0; g < kCubeLevels; ++g)
                for (int b = 0; b < kCubeLevels; ++b)
                    table.append(qRgb(r * 51, g * 51, b * 51));
        for (int i = 0; i < kGreyCount; ++i)
            table.append(qRgb(greyOfRamp(i), greyOfRamp(i), greyOfRamp(i)));
    }
    return table;
}

// Squared RGB distance; alpha is ignored.
int distance2(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// Linear search in which the strict "<" keeps the lowest index on ties; an empty table yields 0.
uint8_t nearestIndex(const QVector<QRgb>& table, QRgb color)
{
    int best = 0;
    for (int i = 1; i < table.size(); ++i)
        if (distance2(table[i], color) < distance2(table[best], color))
            best = i;
    return uint8_t(best);
}

// 4 bits: nearest VGA colour through a 15-bit lookup. The VGA colours lie at
// least 64 apart per channel, so each one maps onto itself.
const std::array<uint8_t, 32768>& vgaLookup()
{
    static const auto table = [] {
        // Each 15-bit key holds the top five bits of red, green and blue; the colour matched for
        // it is the centre of that key's bin (value << 3 | 4).
        std::array<uint8_t, 32768> lookup{};
        for (int i = 0; i < 32768; ++i)
            lookup[i] = nearestIndex(DibColorTable(4),
                                     qRgb(((i >> 10) << 3) | 4, (((i >> 5) & 31) << 3) | 4, ((i & 31) << 3) | 4));
        return lookup;
    }();
    return table;
}

// 8 bits: greys go to the nearest of the cube's and the ramp's greys; other
// colours to the nearest cube corner channel by channel.
const std::array<uint8_t, 256>& greyLookup()
{
    static const auto table = [] {
        std::array<uint8_t, 256> lookup{};
        const QVector<QRgb>& colors = DibColorTable(8);
        for (int v = 0; v < 256; ++v) {
            int best = 0;
            for (int i = 0; i < colors.size(); ++i) {
                const QRgb c = colors[i];
                // Only grey entries are considered, and the strict "<" lets the cube's greys,
                // which come first, win ties with the ramp.
                if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)
                    && std::abs(qRed(c) - v) < std::abs(qRed(colors[best]) - v))
                    best = i;
            }
            lookup[v] = uint8_t(best);
        }
        return lookup;
    }();
    return table;
}

// Rounds to the nearest of the six levels: 25 gives level 0, 26 gives 1, and 255 gives 5.
inline int cubeLevel(int channel) { return (channel + 25) / 51; }

inline uint8_t index8(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r == g && g == b)
        return greyLookup()[r];
    // For example, qRgb(200, 30, 90) has levels 4, 1 and 2, which gives index 4·36 + 1·6 + 2 =
    // 152.
    return uint8_t(cubeLevel(r) * 36 + cubeLevel(g) * 6 + cubeLevel(b));
}

inline uint8_t index4(const std::array<uint8_t, 32768>& lookup, QRgb c)
{
    return lookup[((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3)];
}

// The weights sum to 1000, so a pixel is white when its luma is at least 128. Pure red (76245)
// therefore becomes black.
inline bool isWhite(QRgb c) { return qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 >= 128000; }

void packRow(const QRgb* in, int width, int bits, uint8_t* out)
{
    switch (bits) {
    case 32:
        std::memcpy(out, in, size_t(width) * 4);
        break;
    case 24:
        PackBgrRow(in, width, out);
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = index8(in[x]);
        break;
    case 4: {
        const auto& lookup = vgaLookup();
        for (int x = 0; x < width; ++x) {
            const uint8_t nibble = index4(lookup, in[x]);
            // An even x writes the high nibble and clears the low one, and the odd x that follows
            // ORs into it. With an odd width, the last low nibble stays 0.
            out[x / 2] = (x % 2) ? uint8_t(out[x / 2] | nibble) : uint8_t(nibble << 4);
        }
        break;
    }
    case 1:
        for (int x = 0; x < width; ++x) {
            // Each byte is cleared when its first pixel is reached; the leftmost pixel goes in the
            // most significant bit.
            if (x % 8 == 0)
                out[x / 8] = 0;
            if (isWhite(in[x]))
                out[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        break;
    }
}

int indexAt(const uint8_t* row, int x, int bits)
{
    switch (bits) {
    case 8: return row[x];
    case 4: return (x % 2) ? row[x / 2] & 15 : row[x / 2] >> 4;
    // Reads the 1-bit case.
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

} // namespace

int BitsPerPixel(AviPixelFormat format)
{
    switch (format) {
    case AviPixelFormat::Bits1: return 1;
    case AviPixelFormat::Bits4: return 4;
    case AviPixelFormat::Bits8: return 8;
    case AviPixelFormat::Bits15:
    case AviPixelFormat::Bits16: return 16;
    case AviPixelFormat::Bits24: return 24;
    case AviPixelFormat::Bits32: return 32;
    case AviPixelFormat::Device:
    case AviPixelFormat::Custom: break;
    }
    // Device and Custom fall through to here and give 0.
    return 0;
}

bool IsWritablePixelFormat(AviPixelFormat format)
{
    switch (format) {
    case AviPixelFormat::Bits1:
    case AviPixelFormat::Bits4:
    case AviPixelFormat::Bits8:
    case AviPixelFormat::Bits24:
    case AviPixelFormat::Bits32: return true;
    default: return false;
    }
}

DibLayout DibLayout::make(int width, int height, AviPixelFormat format)
{
    DibLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = BitsPerPixel(format);
    layout.colorTable = DibColorTable(layout.bits);
    return layout;
}

const QVector<QRgb>& DibColorTable(int bits)
{
    // Built once, on first call; C++ makes this initialisation of statics thread-safe.
    static const QVector<QRgb> tables[3] = {makeTable(1), makeTable(4), makeTable(8)};
    static const QVector<QRgb> none;
    switch (bits) {
    case 1: return tables[0];
    case 4: return tables[1];
    case 8: return tables[2];
    default: return none;
    }
}

void PackDib(const QImage& frame, const DibLayout& layout, uint8_t* out)
{
    const bool rgbBytes = frame.format() == QImage::Format_RGB888;
    if (rgbBytes && layout.bits != 24) {
        // The index and 32-bit packers read QRgb words, so an RGB888 picture is first widened for
        // any depth other than 24.
        PackDib(frame.convertToFormat(QImage::Format_RGB32), layout, out);
        return;
    }
    const int stride = layout.stride();
    // Bytes holding pixels. For example, width 3 at 4 bits gives 2 used bytes of a 4-byte stride,
    // so 2 padding bytes are zeroed.
    const int used = (layout.width * layout.bits + 7) / 8;
    for (int y = 0; y < layout.height; ++y) {
        // Picture row 0 lands in the last DIB row; the int64_t keeps offsets of large frames from
        // overflowing int.
        uint8_t* row = out + int64_t(layout.height - 1 - y) * stride;
        std::memset(row + used, 0, size_t(stride - used));
        if (rgbBytes)
            ReverseRgbRow(frame.constScanLine(y), layout.width, row);
        else
            packRow(reinterpret_cast<const QRgb*>(frame.constScanLine(y)), layout.width, layout.bits, row);
    }
}

QImage UnpackDib(const uint8_t* bits, const DibLayout& layout)
{
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    for (int y = 0; y < layout.height; ++y) {
        // Undoes PackDib's row order.
        const uint8_t* row = bits + int64_t(layout.height - 1 - y) * layout.stride();
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < layout.width; ++x) {
            if (layout.bits == 24 || layout.bits == 32) {
                // A 32-bit pixel's fourth byte is ignored.
                const uint8_t* p = row + x * (layout.bits / 8);
                out[x] = qRgb(p[2], p[1], p[0]);
            } else {
                // QVector::value gives 0 for an index past the table, so such a pixel becomes
                // opaque black.
                out[x] = layout.colorTable.value(indexAt(row, x, layout.bits)) | 0xff000000;
            }
        }
    }
    return image;
}
