#pragma once
// A GIF colour map: up to 256 RGB triples in red, green, blue order.
#include <array>
#include <cstdint>

struct GifRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    friend bool operator==(const GifRgb&, const GifRgb&) = default;
};

struct GifColorTable {
    std::array<GifRgb, 256> colors{};
    int count = 0;
    // A sorted ("optimized") map sets the sort flag of its descriptor.
    bool optimized = false;

    // Smallest b >= 1 with 2^b >= count; 0 for an empty map.
    int bitDepth() const
    {
        if (count == 0)
            return 0;
        int depth = 1;
        while ((1 << depth) < count)
            ++depth;
        return depth;
    }
};
