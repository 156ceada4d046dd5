#pragma once
// The persisted options of the program, read at start and written at exit.
#include <cstdint>

struct AppSettings {
    int32_t resolution = 72;   // dpi written into saved pictures
    int32_t filterIndex = 2;   // 1-based entry of the save dialog's format list
    int32_t rateFrame = 1;     // range-capture interval in frames
    int32_t timeStamp = 0;     // time-stamp format 0..3
    double rateTime = 60.0;    // range-capture interval in seconds (stored x100)
};
