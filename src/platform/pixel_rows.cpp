#include "platform/pixel_rows.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

// Each pixel is stored as a whole little-endian word whose fourth byte the
// next pixel overwrites; the last pixel goes byte by byte so nothing is
// written past the row.
void ReverseRgbRow(const uchar* in, int width, uchar* out)
{
    for (int x = 0; x + 1 < width; ++x, in += 3, out += 3) {
        const uint32_t pixel = qToLittleEndian(uint32_t(in[2]) | uint32_t(in[1]) << 8 | uint32_t(in[0]) << 16);
        std::memcpy(out, &pixel, 4);
    }
    if (width > 0) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}
