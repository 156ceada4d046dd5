#pragma once
// A video stream's frame rate as an exact fraction (frames per second is
// num / den): 30000/1001 stays 30000/1001, never 29.97.
#include <cstdint>

struct FrameRate {
    int64_t num = 0;
    int64_t den = 1;
    bool valid() const { return num > 0 && den > 0; }
    bool operator==(const FrameRate&) const = default;
};
