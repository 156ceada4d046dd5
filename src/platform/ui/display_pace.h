#pragma once
// How many pictures a second the screen shows: the pace at which animations
// render their steps (more would never be seen).
#include <cstdint>

class QWidget;

// The refresh rate of the widget's screen (the primary screen when it has
// none yet), rounded and kept within 10 … 120; 60 when the rate is unknown.
int32_t DisplayFramesPerSecond(const QWidget* widget = nullptr);
