#pragma once
// Drawing one GIF-project frame onto the global canvas.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

// Fills `canvas` (any 24-bit RGB888 picture of the global size) with the
// background and copies `frame` opaquely with its top-left corner at `offset`,
// clipped to the canvas; negative offsets move the frame left or up.
void ComposeGifFrame(QImage& canvas, const QImage& frame, const QColor& background, QPoint offset);

// The same onto a new RGB888 canvas of `size`.
QImage ComposeGifFrame(QSize size, const QImage& frame, const QColor& background, QPoint offset);
