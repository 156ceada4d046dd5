#pragma once
// "Resizes all images" and "Rotates all images": every GIF-project frame file
// rewritten in place, each file atomically. Before frame b of count the
// report hears (b, count - 1), whether or not the file is there; answering
// false stops before that frame, leaving the frames before it rewritten. A
// frame file that is missing is skipped, as every other reader of frame
// files does.
#include "platform/progress.h"

#include <QSize>
#include <QStringList>

// Both answer how many of the frames they went through (all of them unless
// stopped).
// Scales every file to exactly `size`: filter " FastLinear" when
// `antialias`, plain stretching otherwise.
int ResizeFrameFiles(const QStringList& paths, QSize size, bool antialias, const ProgressReport& progress);
// Turns every file counter-clockwise by `degrees` (90, 180 or 270), exactly.
int RotateFrameFiles(const QStringList& paths, int degrees, const ProgressReport& progress);
