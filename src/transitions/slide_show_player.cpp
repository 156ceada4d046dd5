/*
 * Turns a list of slides into timed preview playback. SlideTiming converts each slide's seconds
 * into a transition id, a transition length and a hold. SlideShowPlayer draws each slide over the
 * shared picture_ and hands the previous and new pictures to its TransitionPlayer. When that
 * player reports finished, it holds until holdUntil_ before drawing the next slide. Time is read
 * only through clock_, and tick() is driven by a single-shot precise timer and by the transition
 * player. setShow must come before Play, which does nothing without slides or a picture.
 */
#include "transitions/slide_show_player.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "transitions/player_clock.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <new>

namespace {

// Upper bound handed to the conversion, so the millisecond count fits the int32_t it is cast to.
constexpr int64_t kMostMilliseconds = std::numeric_limits<int32_t>::max();
// The least hold after a transition that takes the whole duration or more.
constexpr int32_t kShortestHoldMs = 100;

int32_t millisecondsOf(double seconds)
{
    return int32_t(TruncDecimalProduct(seconds, 1000, kMostMilliseconds));
}

} // namespace

uint32_t PreviewTransitionIdOf(uint32_t kind)
{
    switch (kind) {
    case 109: case 110: case 154: case 155:
        return 1;
    default:
        return kind;
    }
}

ShowSlideTiming SlideTiming(const ShowSlide& slide)
{
    ShowSlideTiming timing;
    timing.transitionId = PreviewTransitionIdOf(slide.kind);
    timing.transitionMs = millisecondsOf(slide.transition);
    // Example: duration 2 with transition 0.5 gives 500 ms of transition and a 1500 ms hold.
    // Duration 1 with transition 1 is not longer, so the hold is 100 ms. Kind 0 holds the whole
    // 2000 ms.
    if (timing.transitionId == 0)
        timing.holdMs = millisecondsOf(slide.duration);
    else if (slide.duration > slide.transition)
        timing.holdMs = millisecondsOf(slide.duration - slide.transition);
    else
        timing.holdMs = kShortestHoldMs;
    return timing;
}

SlideShowPlayer::SlideShowPlayer(const PlayerClock& clock, int32_t stepsPerSecond, QObject* parent)
    : QObject(parent)
    , clock_(&clock)
    , transition_(new TransitionPlayer(clock, stepsPerSecond, this))
    , holdTimer_(new QTimer(this))
{
    holdTimer_->setSingleShot(true);
    holdTimer_->setTimerType(Qt::PreciseTimer);
    connect(holdTimer_, &QTimer::timeout, this, &SlideShowPlayer::tick);
    connect(transition_, &TransitionPlayer::pictureChanged, this, &SlideShowPlayer::pictureChanged);
    // Acted on only while a transition is playing, so a finished that arrives after Stop or a new
    // Play changes nothing.
    connect(transition_, &TransitionPlayer::finished, this, [this] {
        if (state_ == State::InTransition)
            transitionEnded();
    });
}

void SlideShowPlayer::setClock(const PlayerClock& clock)
{
    clock_ = &clock;
    transition_->setClock(clock);
}

void SlideShowPlayer::setShow(std::vector<ShowSlide> slides, QSize size, QRgb background, PictureSource source)
{
    slides_ = std::move(slides);
    source_ = std::move(source);
    // Sets the alpha byte to 255 so the background fill is opaque.
    background_ = background | 0xff000000u;
    picture_ = QImage(size, QImage::Format_RGB32);
    if (picture_.isNull())
        throw std::bad_alloc();
    Stop();
}

const QImage& SlideShowPlayer::picture() const
{
    return state_ == State::InTransition ? transition_->picture() : picture_;
}

void SlideShowPlayer::Play()
{
    if (slides_.empty() || picture_.isNull())
        return;
    transition_->abort();
    holdTimer_->stop();
    index_ = 0;
    showSlide();
}

void SlideShowPlayer::Stop()
{
    transition_->abort();
    holdTimer_->stop();
    index_ = 0;
    state_ = State::Idle;
    setProgress(0);
    picture_.fill(background_);
    emit pictureChanged();
}

void SlideShowPlayer::tick()
{
    // A hold timer that fires before holdUntil_ is simply re-armed. Idle and Ended ignore ticks.
    if (state_ == State::InTransition)
        transition_->tick();
    else if (state_ == State::Holding && clock_->now() >= holdUntil_)
        showSlide();
    else if (state_ == State::Holding)
        wakeAt(holdUntil_);
}

void SlideShowPlayer::showSlide()
{
    const ShowSlideTiming timing = SlideTiming(slides_.at(size_t(index_)));
    transitionId_ = timing.transitionId;
    // QImage copies share data until one is written. The painter below writes to picture_, so
    // start keeps the frame as it was before this slide.
    const QImage start = picture_;
    QImage slide;
    try {
        slide = source_ ? source_(index_) : QImage();
    } catch (const KelvaraError& failure) {
        Stop();
        emit failed(failure.message());
        return;
    }
    {
        // Over what is shown: a smaller picture leaves the rest of the last one.
        QPainter painter(&picture_);
        painter.drawImage(QPoint(0, 0), slide);
    }
    // Without a transition nothing else reports the change. The signal is sent here, the slide
    // counts as ended at once, and its hold runs from now.
    if (transitionId_ == 0) {
        holdUntil_ = clock_->now() + timing.holdMs;
        state_ = State::Holding;
        emit pictureChanged();
        transitionEnded();
        return;
    }
    state_ = State::InTransition;
    transition_->start(start, picture_, transitionId_, timing.transitionMs, background_);
    // Example: started at 1000, scheduled for 500 ms, with a 1500 ms hold. The next slide is due
    // at 3000, whenever finished actually arrives.
    holdUntil_ = transition_->startedAt() + transition_->schedule().milliseconds + timing.holdMs;
}

void SlideShowPlayer::transitionEnded()
{
    setProgress(index_ + 1);
    if (index_ + 1 >= count()) {
        state_ = State::Ended;
        return;
    }
    ++index_;
    state_ = State::Holding;
    wakeAt(holdUntil_);
}

void SlideShowPlayer::setProgress(int value)
{
    progress_ = value;
    emit progressChanged(value);
}

void SlideShowPlayer::wakeAt(int64_t time)
{
    // A time already past gives a delay of 0. The clamp keeps the delay within int.
    holdTimer_->start(int(std::clamp<int64_t>(time - clock_->now(), 0, 1 << 30)));
}
