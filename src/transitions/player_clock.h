#pragma once
// The time source of the transition players: milliseconds on a monotonic
// clock. Windows use SteadyPlayerClock; tests hand in a clock they move by
// hand, so a whole show is checked step by step without waiting.
#include <QElapsedTimer>
#include <cstdint>

class PlayerClock {
public:
    virtual ~PlayerClock() = default;
    // Milliseconds since some fixed moment; never goes back.
    virtual int64_t now() const = 0;
};

class SteadyPlayerClock : public PlayerClock {
public:
    SteadyPlayerClock() { timer_.start(); }
    int64_t now() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};
