#pragma once
// MotionDetector: the learning / watching / recording states of the motion
// detector, apart from any window, camera or file.
//
// After start() the first frame is compared with itself (similarity 1) and
// every later frame with the one before it. The second frame always opens the
// learning phase: for one phase (5 s of the phase timer) every similarity is
// summed, and when the timer ends their mean, the first frame's 1 included,
// becomes the threshold. From then on a frame less similar than the threshold
// starts a recording burst of one phase, during which no frame is compared
// and every frame is to be recorded; after it the next frame is compared
// again. A still scene (threshold 1) therefore never records.
//
// The phase timer is injected so that tests end a phase without waiting; the
// owner calls phaseTimerExpired() when it fires. One thread calls everything.
#include <QImage>
#include <QTimer>
#include <chrono>
#include <functional>

// The one-shot timer that closes a learning phase or a recording burst.
class PhaseTimer {
public:
    virtual ~PhaseTimer() = default;
    // Starts the countdown; does nothing while it runs already.
    virtual void start(std::chrono::milliseconds duration) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// What the status label says.
enum class MotionMode { Pause, Learning, Recording };

class MotionDetector {
public:
    static constexpr std::chrono::milliseconds kPhase{5000};

    explicit MotionDetector(PhaseTimer& timer) : timer_(timer) {}

    // Starts over: a new learning phase opens at the next frames. A burst
    // still running from before is ended first (the mode becomes Pause).
    void start();

    // Takes the next frame (24-bit RGB) and returns its similarity to the
    // frame before (1 for the first frame after start()); judges it when the
    // detector is not in a burst.
    double addFrame(const QImage& frame);

    // Judges one similarity: adds it to the learning sum while learning, and
    // starts the phase timer when it is below the sum (the threshold once
    // learning is over). Does nothing during a burst.
    void judge(double similarity);

    // The phase timer fired: closes the learning phase or ends the burst.
    void phaseTimerExpired();

    // Frames are recorded now: the phase timer runs and learning is over.
    bool recording() const { return timer_.isActive() && !learning_; }
    bool learning() const { return learning_; }
    // The learned threshold once learning is over; the running sum before.
    double learnSum() const { return learnSum_; }

    MotionMode mode() const { return mode_; }
    // Told each time the mode changes.
    std::function<void(MotionMode)> onModeChanged;

private:
    void setMode(MotionMode mode);

    PhaseTimer& timer_;
    MotionMode mode_ = MotionMode::Pause;
    QImage previous_;      // the frame before the newest; null right after start()
    bool learning_ = false;
    double learnSum_ = 0.0;
    int learnCount_ = 0;
};

// The phase timer on a QTimer of the window: single-shot, expiry reported by
// the QTimer's timeout signal.
class QtPhaseTimer final : public PhaseTimer {
public:
    explicit QtPhaseTimer(QTimer& timer) : timer_(timer) { timer_.setSingleShot(true); }
    void start(std::chrono::milliseconds duration) override
    {
        if (!timer_.isActive())
            timer_.start(duration);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer& timer_;
};
