#pragma once
// Floyd–Steinberg error diffusion of a 24-bit picture onto a palette.
#include "gif/cached_color_lookup.h"

#include <cstdint>
#include <vector>

// Serpentine scan: even rows left to right, odd rows right to left. Errors are
// kept per channel in integer sixteenths, starting at zero. A pixel's channel
// v becomes clamp(v + (E + 8) / 16) (division toward zero), its index is the
// lookup of the corrected colour, and its error e = corrected − chosen goes
// 7e ahead in the row, 3e below-behind, 5e below and 1e below-ahead; shares
// outside the picture are dropped.
class FloydSteinbergDitherer {
public:
    // rows: packed RGB, `bytesPerLine` apart; indices: width * height bytes.
    static void dither(const uint8_t* rows, int width, int height, long bytesPerLine,
                       const GifColorTable& palette, CachedColorLookup& lookup, uint8_t* indices);
};
