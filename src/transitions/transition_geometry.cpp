/*
 * Turns step a of b into a rounded percentage, then scales a frame's longer side by it and derives
 * the shorter side from the aspect ratio.
 */
#include "transitions/transition_geometry.h"

#include "platform/numbers.h"

#include <algorithm>

int32_t Percent(int32_t a, int32_t b)
{
    return static_cast<int32_t>(Round(static_cast<double>(a) / b * 100.0));
}

ProgressSizes ProgressSize(int32_t wr, int32_t hr, int32_t percent)
{
    ProgressSizes sizes;
    // E.g. 640 x 480 at P = 50: pw = 320, ph = 240, u = 356.
    if (wr >= hr) {
        sizes.pw = MulDiv(wr, percent, 100);
        sizes.ph = MulDiv(sizes.pw, hr, wr);
    } else {
        sizes.ph = MulDiv(hr, percent, 100);
        sizes.pw = MulDiv(sizes.ph, wr, hr);
    }
    sizes.u = MulDiv(std::max(wr, hr), percent, 90);
    return sizes;
}
