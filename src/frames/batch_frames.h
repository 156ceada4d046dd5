#pragma once
// "Resizes all images" and "Rotates all images": every GIF-project frame file
// rewritten in place. The loops drive the main window's progress bar without
// setting its range: before frame b of count the position is
// trunc(b * maximum / (count - 1)) (a single frame does not move it), and it
// returns to 0 afterwards, also after an error. A frame file that is missing
// is skipped, as every other reader of frame files does.
#include <QSize>
#include <QStringList>

class QProgressBar;

// Scales every file to exactly `size`: filter " FastLinear" when
// `antialias`, plain stretching otherwise.
void ResizeFrameFiles(const QStringList& paths, QSize size, bool antialias, QProgressBar* progress);
// Turns every file counter-clockwise by `degrees` (90, 180 or 270), exactly.
void RotateFrameFiles(const QStringList& paths, int degrees, QProgressBar* progress);
