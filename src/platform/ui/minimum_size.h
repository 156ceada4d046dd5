#pragma once
// Keeps a top-level window at least as large as its minimum size and as its
// layout needs, also where nothing enforces the size hint: without a window
// manager, or under one that ignores it, a window can be resized below its
// minimum from outside and its controls are then cut off or squeezed away.
class QWidget;

// Sets `window`'s minimum to the larger of `designed` and what its layout
// needs, and puts the window back to that minimum whenever it is made
// smaller. The filter lives as long as the window.
void KeepMinimumSize(QWidget& window, int designedWidth = 0, int designedHeight = 0);
