#pragma once
// TransitionPlayer: shows one transition on screen, from a start picture to
// an end picture, by rendering the engine's steps of a kind at the display's
// pace. The AVI Creator's preview and the Options dialog's demonstration
// both play their transitions through it.
//
// Timing is exact integer arithmetic on the player's clock: a transition of
// m milliseconds at p steps a second has b = max(1, Trunc(m × p / 1000))
// steps, and step a is due ceil(a × m / b) ms after the start. So the steps
// share the time evenly to within a millisecond and the last one, the end
// picture itself, comes exactly m ms after the start.
//
// The player renders on tick(): every step that is due, in order (the engine
// paints each step over the last, so none may be skipped), then shows the
// newest. A tick spends at most about one screen picture's time (on the
// player's clock) rendering; steps still due then wait for the next tick,
// which comes at once. A single-shot timer calls tick() when the next step
// is due; a tick at any other moment is harmless, which is how tests drive
// it with a clock they move by hand. Everything happens on the thread that
// owns the player.
#include "transitions/transition_engine.h"

#include <QImage>
#include <QObject>
#include <cstdint>

class PlayerClock;
class QTimer;

struct TransitionSchedule {
    int32_t milliseconds = 1;   // m, at least 1
    int32_t steps = 1;          // b, at least 1 and at most m

    // The schedule of a transition of `milliseconds` (1 when ≤ 0) at
    // `stepsPerSecond` (kept within 1 … 1000).
    static TransitionSchedule of(int32_t milliseconds, int32_t stepsPerSecond);

    // When step a (0 … b) is due, in ms after the start; step 0 is the start
    // picture, shown at once.
    int64_t due(int32_t step) const;
    // The last step due `elapsed` ms after the start (0 … b).
    int32_t stepAt(int64_t elapsed) const;
};

class TransitionPlayer : public QObject {
    Q_OBJECT
public:
    TransitionPlayer(const PlayerClock& clock, int32_t stepsPerSecond, QObject* parent = nullptr);

    // Reads the time from `clock` from now on (only while nothing plays).
    void setClock(const PlayerClock& clock) { clock_ = &clock; }

    // Starts transition `kind` from `from` to `to` over `milliseconds`; both
    // pictures are drawn on `background` at the size of `to`. Shows `from`
    // at once (pictureChanged) and ends with `to` exactly. A transition that
    // was still running is dropped without finishing.
    void start(const QImage& from, const QImage& to, uint32_t kind, int32_t milliseconds, QRgb background);
    // Drops the running transition: no further picture, no finished().
    void abort();
    // Renders and shows the steps due by now; the last one emits finished().
    void tick();

    bool running() const { return running_; }
    // The picture to show now.
    const QImage& picture() const { return shown_; }
    const TransitionSchedule& schedule() const { return schedule_; }
    int32_t step() const { return step_; }
    // The clock time the running (or last) transition started.
    int64_t startedAt() const { return startedAt_; }

signals:
    void pictureChanged();
    void finished();

private:
    void wakeForNextStep();

    const PlayerClock* clock_;
    int32_t stepsPerSecond_;
    TransitionEngine engine_;
    TransitionSchedule schedule_;
    QImage to_;
    QImage shown_;
    uint32_t kind_ = 0;
    int32_t step_ = 0;
    int64_t startedAt_ = 0;
    bool running_ = false;
    QTimer* wake_;
};
