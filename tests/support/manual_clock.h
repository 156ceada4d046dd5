#pragma once
// A player clock that only moves when the test says so.
#include "transitions/player_clock.h"

namespace test {

class ManualClock : public PlayerClock {
public:
    int64_t now() const override { return now_; }
    void set(int64_t milliseconds) { now_ = milliseconds; }
    void advance(int64_t milliseconds) { now_ += milliseconds; }

private:
    int64_t now_ = 1000;
};

} // namespace test
