#include "platform/frame_pacer.h"

#include <algorithm>

namespace {

// Rounds value / divisor (divisor > 0) down, for negative values as well.
int64_t floorDiv(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

} // namespace

FramePacer::FramePacer(int framesPerSecond) : rate_(std::max(framesPerSecond, 1)) {}

int64_t FramePacer::anchorAt(int64_t time)
{
    anchored_ = true;
    anchorTime_ = time;
    anchorSlot_ = next_++;
    return 1;
}

int64_t FramePacer::take(int64_t time)
{
    int64_t elapsed = 0;
    if (!anchored_ || __builtin_sub_overflow(time, anchorTime_, &elapsed))
        return anchorAt(time);
    // The moment the next free slot stands for; a picture far from it either
    // way belongs to another stretch of time.
    const int64_t due = (next_ - anchorSlot_) * kTimePerSecond / rate_;
    if (elapsed < due - kMaxGap || elapsed > due + kMaxGap)
        return anchorAt(time);
    const int64_t slot = anchorSlot_ + floorDiv(elapsed * rate_ + kTimePerSecond / 2, kTimePerSecond);
    const int64_t count = std::max<int64_t>(0, slot - next_ + 1);
    next_ += count;
    return count;
}
