#pragma once
// GIF LZW compression of one frame's palette indices.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Writes the image data block of a frame: the minimum code size byte, the
// codes packed least significant bit first in sub-blocks of at most 255 bytes
// each preceded by its length, and the zero terminator.
//
// Codes start with a clear code; the dictionary grows to code 4094, after
// which the next unknown string is followed by a clear code and a fresh
// dictionary. The code width grows once the next free code no longer fits,
// up to 12 bits, and returns to minimum + 1 after each clear.
// One encoder can compress many frames one after the other (its string
// table is reused); it is not thread-safe.
class LzwEncoder {
public:
    LzwEncoder();
    ~LzwEncoder();

    // Appends the data block to `out`. minCodeSize: the colour map's bit
    // depth, at least 2. An index not below colorCount raises "Color not in
    // color table".
    void encode(const uint8_t* indices, size_t count, int colorCount, int minCodeSize, std::vector<uint8_t>& out);

private:
    class StringTable;
    std::unique_ptr<StringTable> table_;
};
