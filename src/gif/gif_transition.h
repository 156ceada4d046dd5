#pragma once
// "Add" of the GIF page's " Transition effect " group: nine generated frames
// between the current project frame and the next one.
#include "platform/progress.h"
#include "transitions/gif_transition_effects.h"

#include <functional>

class GifProject;

// The number of frames one "Add" inserts (steps 1 .. 9 of 10) and the range
// its progress runs through.
constexpr int kGifTransitionFrames = kGifTransitionIntervals - 1;
constexpr int kGifTransitionProgress = kGifTransitionIntervals + 1;

// Renders the transition from frame `current` to frame `current + 1`, both
// composed on the global canvas at their offsets, and inserts the nine frames
// between them (at current + 1 .. current + 9, offsets 0, each written as the
// file of the next GIF-frame number). kind() is asked before every step, so
// a change of the effect list meanwhile shows from the next frame on. A frame
// whose file is missing or unreadable shows the picture read before it (none:
// the background alone).
//
// Progress runs 0 .. 11 (position i + 1 after step i). A stop request ends
// the run after the frame in hand; the frames made so far stay, as they do
// when the project changes under the run or a file cannot be written (then
// KelvaraError "<path>: <reason>" is raised). A canvas too large
// for memory raises KelvaraError before anything is written.
//
// Returns the number of frames inserted: 0 when `current` has no next frame
// or the global canvas is empty.
int AddGifTransition(GifProject& project, int current, const std::function<GifTransitionKind()>& kind,
                     const ProgressReport& report = {});

// The nine frames from composition a to composition b (one size, at least
// 1 x 1) on `background`; frame(i, picture) receives step i = 1 .. 9 and
// answers whether to go on. The command line writes them as files.
void GenerateGifTransition(const QImage& a, const QImage& b, const QColor& background,
                           const std::function<GifTransitionKind()>& kind,
                           const std::function<bool(int i, const QImage& frame)>& frame);
