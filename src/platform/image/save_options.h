#pragma once
// Per-format choices of the picture writer: what the save dialog's
// "Advanced" button edits. Formats not named here have no choices.
#include <QString>

enum class TiffCompression { None, Lzw, Deflate, PackBits, Jpeg };

struct ImageSaveOptions {
    int jpegQuality = 80;          // 1..100
    bool jpegProgressive = false;
    int pngCompression = 6;        // zlib level 0..9
    TiffCompression tiffCompression = TiffCompression::Lzw;
    int jpeg2000Quality = 100;     // 1..100; 100 = lossless
    bool tgaRle = false;           // run-length encoded Targa
};
