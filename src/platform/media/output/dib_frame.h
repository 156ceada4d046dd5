#pragma once
// Device-independent bitmap (DIB) frames as an AVI stream stores them: rows
// bottom-up, each padded to a multiple of four bytes, 1/4/8 bits through a
// fixed colour table, 24 bits as B,G,R and 32 bits as B,G,R,X. The frames the
// AVI writer hands to the encoder and the muxer (avi_video_file.h) have this
// shape. Pure functions of Qt Gui; safe to call from any thread.
#include <QImage>
#include <QRgb>
#include <QVector>
#include <cstdint>
#include <vector>

// The pixel formats a bitmap can have. Only 1, 4, 8, 24 and 32 bits per pixel
// can be written as DIB frames.
enum class AviPixelFormat { Device, Bits1, Bits4, Bits8, Bits15, Bits16, Bits24, Bits32, Custom };

// Bits per pixel of a format as a BITMAPINFOHEADER states it: 15 and 16 bits
// both give 16; Device and Custom give 0.
int BitsPerPixel(AviPixelFormat format);

// Whether DIB frames of that format can be written (1, 4, 8, 24, 32 bits).
bool IsWritablePixelFormat(AviPixelFormat format);

// The shape of one DIB frame.
struct DibLayout {
    int width = 0;
    int height = 0;
    int bits = 24;              // 1, 4, 8, 24 or 32
    QVector<QRgb> colorTable;   // 2^bits entries for 8 bits or fewer, else empty

    // Bytes per row, padded to a multiple of four.
    int stride() const { return ((width * bits + 31) / 32) * 4; }
    // biSizeImage: stride × height.
    int64_t imageSize() const { return int64_t(stride()) * height; }

    // The layout for a writable pixel format, with the writer's fixed colour
    // table (black/white; the 16 VGA colours; a 6×6×6 cube plus 40 greys).
    static DibLayout make(int width, int height, AviPixelFormat format);
};

// The colour table written for `bits` (1, 4 or 8) bits per pixel; empty above 8.
const QVector<QRgb>& DibColorTable(int bits);

// Writes `frame` (Format_RGB32 or Format_RGB888, layout.width × layout.height) as DIB bits into
// `out` (layout.imageSize() bytes), bottom row first. Colours map to the
// nearest table entry for 8 bits or fewer (exact for colours of the table).
void PackDib(const QImage& frame, const DibLayout& layout, uint8_t* out);

// Reads DIB bits back into a Format_RGB32 picture (top row first); the
// inverse of PackDib for colours of the table.
QImage UnpackDib(const uint8_t* bits, const DibLayout& layout);
