#pragma once
// How the video window paints its picture with the Channels and Adjust bars:
// per-channel offsets, then contrast around mid-grey. Display only; the
// picture itself (what is grabbed) is never changed.
#include <QImage>

struct DisplayAdjustment {
    int red = 0;      // -255 .. 255
    int green = 0;
    int blue = 0;
    int contrast = 0; // -100 .. 100
    bool isNeutral() const { return red == 0 && green == 0 && blue == 0 && contrast == 0; }
};

// A 24-bit copy of `picture` as the view shows it.
QImage AdjustForDisplay(const QImage& picture, const DisplayAdjustment& adjustment);
