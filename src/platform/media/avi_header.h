#pragma once
// The frame count an AVI file declares for its first video stream.
#include <QString>
#include <cstdint>

// Length in frames of the first "vids" stream of an AVI file, read from the
// stream header. 0 when the file cannot be read, is not an AVI file or has
// no video stream.
uint32_t AviVideoFrameCount(const QString& path);
