#pragma once
// The position text appended to captured-frame captions and file names, in one
// of the four formats the user picks in Options.
#include <QString>
#include <cstdint>

// position: media time in units of 100 ns. format: 0 "_hh-mm-ss-ff",
// 1 "_hh.mm.ss,ff", 2 "[hh-mm-ss-ff]", 3 "[hh.mm.ss,ff]" (ff in hundredths);
// any other format gives an empty text.
QString TimeStampText(int64_t position, int format);
