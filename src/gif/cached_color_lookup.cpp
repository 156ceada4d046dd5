#include "gif/cached_color_lookup.h"

#include <algorithm>
#include <cstdlib>

const std::array<GifRgb, 20> kGifSystemColors = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
    {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

CachedColorLookup::CachedColorLookup(const GifColorTable& palette) : count_(palette.count)
{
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

int CachedColorLookup::nearestSlot(int red, int green, int blue) const
{
    // Distances first (a loop the compiler vectorises), then the first slot
    // holding the smallest one.
    alignas(32) std::array<uint16_t, 256> distance;
    for (int slot = 0; slot < 256; ++slot) {
        distance[slot] = static_cast<uint16_t>(std::abs(red - red_[slot]) + std::abs(green - green_[slot])
                                               + std::abs(blue - blue_[slot]));
    }
    uint16_t smallest = 0xffff;
    for (int slot = 0; slot < count_; ++slot)
        smallest = std::min(smallest, distance[slot]);
    const auto end = distance.begin() + count_;
    return static_cast<int>(std::find(distance.begin(), end, smallest) - distance.begin());
}
