#pragma once
// FramePacer: how often a camera picture goes into a recording of a constant
// frame rate, so that the recording plays in real time whatever pace the
// camera keeps (30 pictures a second into a 10 fps file, 7.5 into 10, with
// jitter or pauses).
//
// Frame slot k of the file stands for the moment k / rate after the first
// picture; it gets the picture whose time is nearest to that moment. So a
// picture is written 0 times (its slot has a picture already: the camera is
// faster than the file), once, or n times (n − 1 slots went by without a
// picture; it stands in for them too). Rounding to the nearest slot rather
// than down keeps a camera running at the file's own rate one-for-one even
// when its timestamps wobble.
//
// Times are media time (100 ns units) on any origin. The first picture, and
// the first after restart(), takes the next free slot, and the slots count on
// from it. A jump of more than kMaxGap either way (a device whose clock
// restarted, a stall far longer than any camera hiccup) is not filled with
// repeats either: the picture takes the next slot and counting goes on from it.
//
// Plain logic, no library types. Not thread-safe.
#include <cstdint>

class FramePacer {
public:
    static constexpr int64_t kTimePerSecond = 10'000'000;   // media time
    static constexpr int64_t kMaxGap = 10 * kTimePerSecond;

    // `framesPerSecond` is the file's declared rate (at least 1).
    explicit FramePacer(int framesPerSecond = 1);

    // How many times to write the picture taken at `time`: 0, 1 or more.
    int64_t take(int64_t time);

    // The next picture begins a new stretch of time (the next burst of a
    // recording that keeps only some moments): nothing is filled before it.
    void restart() { anchored_ = false; }

    // Slots filled so far: the frames written when every count was honoured.
    int64_t filled() const { return next_; }

private:
    int64_t anchorAt(int64_t time);

    int64_t rate_;
    bool anchored_ = false;
    int64_t anchorTime_ = 0;   // the moment of slot anchorSlot_
    int64_t anchorSlot_ = 0;
    int64_t next_ = 0;         // the first free slot
};
