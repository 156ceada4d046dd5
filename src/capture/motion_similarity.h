#pragma once
// How alike two consecutive camera frames are, by luminance: 1 for identical
// pictures, lower the more the brightness changes. The motion detector runs
// this on every frame, so it works on whole rows of bytes.
#include <QImage>

// Similarity of frames `a` and `b`, compared over the area they share (the
// smaller width by the smaller height). Each pixel's luminance is
// (21 × red + 71 × green + 8 × blue) div 100; the result is
// 1 − (sum of |La − Lb|) / (255 × width × height), so identical frames give
// exactly 1 and a full black-to-white change gives 0. Frames that are not
// 24-bit RGB (Format_RGB888 or Format_BGR888) give 0.
double Similarity(const QImage& a, const QImage& b);
