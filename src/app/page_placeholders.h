#pragma once
// The content of the two main pages until their own widgets are installed:
// the "Image Editor" page shows the frame the store points the editor at; the
// "GIF animator" page shows an empty project.
#include <QWidget>

class FrameStore;

QWidget* MakeImageEditorPlaceholder(FrameStore& store);
QWidget* MakeGifAnimatorPlaceholder();
