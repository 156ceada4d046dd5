#include "transitions/transition_player.h"

#include "transitions/player_clock.h"

#include <QTimer>
#include <algorithm>

TransitionSchedule TransitionSchedule::of(int32_t milliseconds, int32_t stepsPerSecond)
{
    TransitionSchedule schedule;
    schedule.milliseconds = std::max(milliseconds, 1);
    const int64_t pace = std::clamp(stepsPerSecond, 1, 1000);
    schedule.steps = int32_t(std::max<int64_t>(int64_t(schedule.milliseconds) * pace / 1000, 1));
    return schedule;
}

int64_t TransitionSchedule::due(int32_t step) const
{
    // ceil(a × m / b), in integers.
    return (int64_t(step) * milliseconds + steps - 1) / steps;
}

int32_t TransitionSchedule::stepAt(int64_t elapsed) const
{
    // Step a is due when elapsed ≥ a × m / b, that is a ≤ elapsed × b / m.
    if (elapsed <= 0)
        return 0;
    return int32_t(std::min<int64_t>(elapsed * steps / milliseconds, steps));
}

TransitionPlayer::TransitionPlayer(const PlayerClock& clock, int32_t stepsPerSecond, QObject* parent)
    : QObject(parent), clock_(&clock), stepsPerSecond_(stepsPerSecond), wake_(new QTimer(this))
{
    wake_->setSingleShot(true);
    wake_->setTimerType(Qt::PreciseTimer);
    connect(wake_, &QTimer::timeout, this, &TransitionPlayer::tick);
}

void TransitionPlayer::start(const QImage& from, const QImage& to, uint32_t kind, int32_t milliseconds,
                             QRgb background)
{
    if (engine_.TransitionImage.size() != to.size())
        engine_.Resize(to.width(), to.height());
    engine_.BeginTransition(&from, to, background);
    to_ = engine_.IncomingImage;
    shown_ = engine_.OutgoingImage;
    kind_ = kind;
    schedule_ = TransitionSchedule::of(milliseconds, stepsPerSecond_);
    step_ = 0;
    startedAt_ = clock_->now();
    running_ = true;
    emit pictureChanged();
    wakeForNextStep();
}

void TransitionPlayer::abort()
{
    running_ = false;
    wake_->stop();
}

void TransitionPlayer::tick()
{
    if (!running_)
        return;
    const int32_t due = schedule_.stepAt(clock_->now() - startedAt_);
    if (due <= step_) {
        wakeForNextStep();
        return;
    }
    const int32_t last = schedule_.steps;
    // A large picture may take longer to render than a screen picture lasts:
    // after one screen picture's worth of the clock's time the rest waits for
    // the next tick, so the window keeps answering (the show then runs late).
    const int64_t until = clock_->now() + std::max(1000 / std::clamp(stepsPerSecond_, 1, 1000), 1);
    while (step_ < due) {
        ++step_;
        if (step_ < last)
            engine_.RenderTransitionStep(step_, last, kind_);
        if (clock_->now() >= until)
            break;
    }
    shown_ = step_ < last ? engine_.TransitionImage : to_;
    if (step_ == last) {
        running_ = false;
        wake_->stop();
        emit pictureChanged();
        emit finished();
        return;
    }
    emit pictureChanged();
    wakeForNextStep();
}

void TransitionPlayer::wakeForNextStep()
{
    const int64_t wait = startedAt_ + schedule_.due(step_ + 1) - clock_->now();
    wake_->start(int(std::clamp<int64_t>(wait, 0, 1 << 30)));
}
