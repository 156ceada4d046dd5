#pragma once
// The frame palette of a colour-reduced GIF frame and its nearest-colour cache.
#include "gif/gif_color_table.h"

#include <array>
#include <cstdint>

// The twenty static colours of the system palette: the first ten occupy slots
// 0..9 of every reduced frame, the last ten slots 246..255.
extern const std::array<GifRgb, 20> kGifSystemColors;

// Maps a 24-bit colour to a palette slot through a cache of 32,768 cells, one
// per 15-bit colour. At creation every slot enters the cell of its own colour
// unless a lower slot is already there. An empty cell is filled by the first
// colour looked up in it with the slot nearest to that colour (smallest sum of
// absolute channel differences, lowest slot on a tie); afterwards every colour
// of the cell gets that slot, even when another slot would be nearer.
// Not thread-safe; one per frame.
class CachedColorLookup {
public:
    explicit CachedColorLookup(const GifColorTable& palette);

    static int cellOf(int red, int green, int blue)
    {
        return (blue >> 3) * 1024 + (green >> 3) * 32 + (red >> 3);
    }

    int lookup(int red, int green, int blue)
    {
        int16_t& cell = cells_[cellOf(red, green, blue)];
        if (cell < 0)
            cell = static_cast<int16_t>(nearestSlot(red, green, blue));
        return cell;
    }

    // The slot a cell holds, -1 while empty.
    int cell(int index) const { return cells_[index]; }

private:
    int nearestSlot(int red, int green, int blue) const;

    int count_;
    alignas(32) std::array<int16_t, 256> red_{};
    alignas(32) std::array<int16_t, 256> green_{};
    alignas(32) std::array<int16_t, 256> blue_{};
    std::array<int16_t, 32768> cells_;
};
