#pragma once
// The AVI writer's work bitmap: how a picture of any size becomes a frame of
// the writer's size.
#include <QImage>

// Draws `source` onto a black Width × Height canvas the way the writer's work
// bitmap takes a picture: stretched over the whole canvas (nearest pixel), or
// at its own size with its top-left corner at ((W − w) div 2, (H − h) div 2),
// division truncating toward zero, so a larger picture is cut at the edges.
// The result is Format_RGB32, or the source itself when it already has the
// frame size in Format_RGB32 or Format_RGB888; a null picture leaves the
// canvas black. Returns a null QImage when the canvas or the converted
// picture cannot be allocated.
QImage ComposeWorkFrame(const QImage& source, int width, int height, bool stretch);
