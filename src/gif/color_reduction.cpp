/*
 * Turns a 24-bit picture into 256 palette indices. palette() feeds every pixel to the octree
 * quantizer, places the twenty system colours at both ends and fills slots upward from 10 with the
 * quantizer's colours. reduce() then builds a nearest-colour cache over that palette and hands it,
 * with the picture's rows, to the Floyd–Steinberg ditherer.
 */
#include "gif/color_reduction.h"

#include "gif/cached_color_lookup.h"
#include "gif/floyd_steinberg_ditherer.h"

#include <cassert>

namespace {

constexpr int kFirstQuantizedSlot = 10;

} // namespace

GifColorTable SystemColorReducer::palette(const QImage& picture)
{
    assert(picture.isNull() || picture.format() == QImage::Format_RGB888);
    // Resetting first keeps the colours of an earlier frame out of this palette when one reducer
    // serves many frames.
    quantizer_.reset();
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* pixel = picture.constScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 3)
            quantizer_.addPixel(pixel[0], pixel[1], pixel[2]);
    }
    GifColorTable palette;
    palette.count = 256;
    for (int i = 0; i < 10; ++i) {
        palette.colors[i] = kGifSystemColors[i];
        palette.colors[246 + i] = kGifSystemColors[10 + i];
    }
    // The quantizer is constructed with 236, the number of slots from 10 to 245.
    const std::vector<GifRgb> quantized = quantizer_.colors();
    for (size_t k = 0; k < quantized.size(); ++k)
        palette.colors[kFirstQuantizedSlot + k] = quantized[k];
    return palette;
}

void SystemColorReducer::reduce(const QImage& picture, ReducedFrame& out)
{
    out.palette = palette(picture);
    out.indices.resize(static_cast<size_t>(picture.width()) * picture.height());
    // The cache is built anew for each frame because its cells hold slots of this palette only.
    CachedColorLookup lookup(out.palette);
    FloydSteinbergDitherer::dither(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                                   out.palette, lookup, out.indices.data());
}

ReducedFrame ReduceWithSystemColors(const QImage& picture)
{
    ReducedFrame frame;
    SystemColorReducer().reduce(picture, frame);
    return frame;
}
