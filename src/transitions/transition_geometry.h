#pragma once
// The quantities every transition kind derives from step a of b.
#include <cstdint>

// Percent P = Round(a / b * 100), halves to even: 0 for a = 1 of b >= 200.
int32_t Percent(int32_t a, int32_t b);

struct ProgressSizes {
    int32_t pw = 0; // ProgressWidth
    int32_t ph = 0; // ProgressHeight
    int32_t u = 0;  // SnapUnit, about 1.11 * max(Wr, Hr) at P = 100; 0 at P = 0
    friend bool operator==(const ProgressSizes&, const ProgressSizes&) = default;
};

// The part of a Wr x Hr rectangle reached at P per cent, scaled along its
// longer side and keeping the aspect ratio (MulDiv rounding).
ProgressSizes ProgressSize(int32_t wr, int32_t hr, int32_t percent);
