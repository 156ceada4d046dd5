#pragma once
// GIF LZW compression of one frame's palette indices.
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the image data block of a frame: the minimum code size byte, the
// codes packed least significant bit first in sub-blocks of at most 255 bytes
// each preceded by its length, and the zero terminator.
//
// Codes start with a clear code; the dictionary grows to code 4094, after
// which the next unknown string is followed by a clear code and a fresh
// dictionary. The code width grows once the next free code no longer fits,
// up to 12 bits, and returns to minimum + 1 after each clear.
class LzwEncoder {
public:
    // minCodeSize: the colour map's bit depth, at least 2. An index not below
    // colorCount raises "Color not in color table".
    static void encode(const uint8_t* indices, size_t count, int colorCount, int minCodeSize,
                       std::vector<uint8_t>& out);
};
