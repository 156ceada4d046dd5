#include "gif/color_reduction.h"

#include "gif/cached_color_lookup.h"
#include "gif/floyd_steinberg_ditherer.h"
#include "gif/octree_quantizer.h"

#include <cassert>

namespace {

constexpr int kQuantizedColors = 236;
constexpr int kFirstQuantizedSlot = 10;

} // namespace

GifColorTable SystemColorPalette(const QImage& picture)
{
    assert(picture.format() == QImage::Format_RGB888);
    OctreeQuantizer quantizer(kQuantizedColors);
    for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* pixel = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x, pixel += 3)
            quantizer.addPixel(pixel[0], pixel[1], pixel[2]);
    }
    GifColorTable palette;
    palette.count = 256;
    for (int i = 0; i < 10; ++i) {
        palette.colors[i] = kGifSystemColors[i];
        palette.colors[246 + i] = kGifSystemColors[10 + i];
    }
    const std::vector<GifRgb> quantized = quantizer.colors();
    for (size_t k = 0; k < quantized.size(); ++k)
        palette.colors[kFirstQuantizedSlot + k] = quantized[k];
    return palette;
}

ReducedFrame ReduceWithSystemColors(const QImage& picture)
{
    ReducedFrame frame;
    frame.palette = SystemColorPalette(picture);
    frame.indices.resize(static_cast<size_t>(picture.width()) * picture.height());
    CachedColorLookup lookup(frame.palette);
    FloydSteinbergDitherer::dither(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                                   frame.palette, lookup, frame.indices.data());
    return frame;
}
