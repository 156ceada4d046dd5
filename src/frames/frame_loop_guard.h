#pragma once
// The set-up and clean-up every frame loop (save, print, Apply All) shares:
// the progress bar gets its range and starts at its minimum, the cursor
// shows busy; on every way out the cursor comes back and the bar is set to
// its maximum and then to 0.
#include "frames/editor_frames.h"

#include <QCursor>
#include <QGuiApplication>

class FrameLoopGuard {
public:
    FrameLoopGuard(ProgressBar& progress, int minimum, int maximum, bool busyCursor = true)
        : progress_(progress), busyCursor_(busyCursor)
    {
        progress_.setRange(minimum, maximum);
        progress_.setValue(minimum);
        if (busyCursor_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~FrameLoopGuard()
    {
        if (busyCursor_)
            QGuiApplication::restoreOverrideCursor();
        progress_.setValue(progress_.maximum());
        progress_.setValue(0);
    }
    FrameLoopGuard(const FrameLoopGuard&) = delete;
    FrameLoopGuard& operator=(const FrameLoopGuard&) = delete;

private:
    ProgressBar& progress_;
    bool busyCursor_;
};
