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

namespace {

// One row in the scan direction Step (+1 or -1), with its shares going into
// the rest of `current` and into `below`.
template <int Step>
void ditherRow(const uint8_t* source, int width, const GifColorTable& palette, CachedColorLookup& lookup,
               ErrorRow& current, ErrorRow& below, uint8_t* target)
{
    int x = Step == 1 ? 0 : width - 1;
    for (int n = 0; n < width; ++n, x += Step) {
        int* here = current.at(x);
        const uint8_t* pixel = source + x * 3;
        const int red = corrected(pixel[0], here[0]);
        const int green = corrected(pixel[1], here[1]);
        const int blue = corrected(pixel[2], here[2]);
        const int slot = lookup.lookup(red, green, blue);
        target[x] = static_cast<uint8_t>(slot);
        const GifRgb& chosen = palette.colors[slot];
        const int error[3] = {red - chosen.red, green - chosen.green, blue - chosen.blue};
        int* ahead = here + 3 * Step;
        int* belowHere = below.at(x);
        for (int c = 0; c < 3; ++c) {
            ahead[c] += 7 * error[c];
            belowHere[c - 3 * Step] += 3 * error[c];
            belowHere[c] += 5 * error[c];
            belowHere[c + 3 * Step] += error[c];
        }
    }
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
        if (y % 2 == 0)
            ditherRow<1>(source, width, palette, lookup, current, below, target);
        else
            ditherRow<-1>(source, width, palette, lookup, current, below, target);
        std::swap(current, below);
        below.clear();
    }
}
