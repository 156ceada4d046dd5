#include "gif/cached_color_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

const std::array<GifRgb, 20> kGifSystemColors = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
    {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

namespace {

// Stands in for the channels of slots beyond the palette's count: never nearest.
constexpr int16_t kFarAway = 10000;

} // namespace

CachedColorLookup::CachedColorLookup(const GifColorTable& palette) : count_(palette.count)
{
    red_.fill(kFarAway);
    green_.fill(kFarAway);
    blue_.fill(kFarAway);
    cells_.fill(-1);
    for (int slot = 0; slot < count_; ++slot) {
        const GifRgb& color = palette.colors[slot];
        red_[slot] = color.red;
        green_[slot] = color.green;
        blue_[slot] = color.blue;
        int16_t& cell = cells_[cellOf(color.red, color.green, color.blue)];
        if (cell < 0)
            cell = static_cast<int16_t>(slot);
    }
}

// Distance and slot travel together as (distance << 8 | slot), so the
// smallest key is the smallest distance at the lowest slot; the loop
// vectorises, with a wider variant for processors that have AVX2. (A free
// function: clang wants a multiversioned function's first declaration to
// carry the attribute, and the member is declared, and used, in the header.)
__attribute__((target_clones("avx2", "default")))
int nearestKey(const int16_t* reds, const int16_t* greens, const int16_t* blues, int red, int green, int blue)
{
    int best = std::numeric_limits<int>::max();
    for (int slot = 0; slot < 256; ++slot) {
        const int distance = std::abs(red - reds[slot]) + std::abs(green - greens[slot]) + std::abs(blue - blues[slot]);
        best = std::min(best, (distance << 8) | slot);
    }
    return best;
}

int CachedColorLookup::nearestSlot(int red, int green, int blue) const
{
    return nearestKey(red_.data(), green_.data(), blue_.data(), red, green, blue) & 0xff;
}
