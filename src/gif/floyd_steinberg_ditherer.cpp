#include "gif/floyd_steinberg_ditherer.h"

#include <algorithm>
#include <cstring>

namespace {

// One row of pending errors, three channels per pixel, with one spare pixel
// on each side that soaks up the shares falling outside the picture.
class ErrorRow {
public:
    explicit ErrorRow(int width) : values_((static_cast<size_t>(width) + 2) * 3, 0) {}
    int* at(int x) { return values_.data() + (x + 1) * 3; }
    void clear() { std::fill(values_.begin(), values_.end(), 0); }

private:
    std::vector<int> values_;
};

inline int corrected(int value, int sixteenths)
{
    return std::clamp(value + (sixteenths + 8) / 16, 0, 255);
}

} // namespace

void FloydSteinbergDitherer::dither(const uint8_t* rows, int width, int height, long bytesPerLine,
                                    const GifColorTable& palette, CachedColorLookup& lookup, uint8_t* indices)
{
    ErrorRow current(width);
    ErrorRow below(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = rows + y * bytesPerLine;
        uint8_t* target = indices + static_cast<size_t>(y) * width;
        const int step = (y % 2 == 0) ? 1 : -1;
        int x = (step == 1) ? 0 : width - 1;
        for (int n = 0; n < width; ++n, x += step) {
            int* here = current.at(x);
            const uint8_t* pixel = source + x * 3;
            const int red = corrected(pixel[0], here[0]);
            const int green = corrected(pixel[1], here[1]);
            const int blue = corrected(pixel[2], here[2]);
            const int slot = lookup.lookup(red, green, blue);
            target[x] = static_cast<uint8_t>(slot);
            const GifRgb& chosen = palette.colors[slot];
            const int error[3] = {red - chosen.red, green - chosen.green, blue - chosen.blue};
            int* ahead = current.at(x + step);
            int* belowBehind = below.at(x - step);
            int* belowHere = below.at(x);
            int* belowAhead = below.at(x + step);
            for (int c = 0; c < 3; ++c) {
                ahead[c] += 7 * error[c];
                belowBehind[c] += 3 * error[c];
                belowHere[c] += 5 * error[c];
                belowAhead[c] += error[c];
            }
        }
        std::swap(current, below);
        below.clear();
    }
}
