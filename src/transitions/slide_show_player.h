#pragma once
// SlideShowPlayer: the timing of the AVI Creator's on-screen preview. Each
// slide comes in through its transition and then stays for the rest of its
// duration; the pictures pile up on one W × H picture (a smaller slide leaves
// the rest of the previous one visible).
//
// Per slide (times as the fields show them, converted exactly):
//   transition id = the slide's kind, except that 109, 110, 154 and 155 play
//                   as 1, the cross fade;
//   m             = Trunc(transition × 1000) ms, played by TransitionPlayer;
//   hold          = Trunc(duration × 1000) without a transition; otherwise
//                   Trunc((duration − transition) × 1000) when the duration
//                   is the longer, else 100 ms.
// The hold counts from the moment the transition was due to end, so a late
// tick does not stretch the show. After the last slide's transition the show
// ends with that slide on screen.
//
// Like TransitionPlayer it runs on tick(), woken by single-shot timers, and
// tests drive it with a clock they move by hand. Stop (or a new Play) drops
// whatever was pending: nothing that was due before comes back afterwards.
#include "transitions/transition_player.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// A slide as the player sees it.
struct ShowSlide {
    uint32_t kind = 0;       // TransitionKind into the slide
    double duration = 2;     // seconds on screen, transition included
    double transition = 1;   // seconds of the transition
};

struct ShowSlideTiming {
    uint32_t transitionId = 0;   // 0: the slide appears at once
    int32_t transitionMs = 0;
    int32_t holdMs = 0;
};

// The player's transition for a kind: the kind itself, or 1 for the four
// kinds that play as the cross fade.
uint32_t PreviewTransitionIdOf(uint32_t kind);

ShowSlideTiming SlideTiming(const ShowSlide& slide);

class SlideShowPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, InTransition, Holding, Ended };

    // Slide `index`'s picture, already at the size it is to be drawn
    // (stretched or not). Raises KelvaraError naming the file and the cause.
    using PictureSource = std::function<QImage(int index)>;

    SlideShowPlayer(const PlayerClock& clock, int32_t stepsPerSecond, QObject* parent = nullptr);

    // Reads the time from `clock` from now on (only while nothing plays).
    void setClock(const PlayerClock& clock);

    // The show to play; stops what played and fills the picture, W × H,
    // with the background.
    void setShow(std::vector<ShowSlide> slides, QSize size, QRgb background, PictureSource source);

    // Plays from the first slide.
    void Play();
    // Back to idle: progress 0, the picture filled with the background.
    void Stop();
    // Moves the show on to the clock's present.
    void tick();

    State state() const { return state_; }
    bool playing() const { return state_ == State::InTransition || state_ == State::Holding; }
    int32_t PreviewIndex() const { return index_; }
    uint32_t PreviewTransitionId() const { return transitionId_; }
    // Slides whose transition has ended, 0 … count.
    int progress() const { return progress_; }
    int count() const { return int(slides_.size()); }
    QSize size() const { return picture_.size(); }
    // What the view shows now.
    const QImage& picture() const;

signals:
    void pictureChanged();
    void progressChanged(int progress);
    // A slide could not be read; the show has stopped.
    void failed(const QString& message);

private:
    void showSlide();
    void transitionEnded();
    void setProgress(int value);
    void wakeAt(int64_t time);

    const PlayerClock* clock_;
    TransitionPlayer* transition_;
    QTimer* holdTimer_;
    std::vector<ShowSlide> slides_;
    PictureSource source_;
    QRgb background_ = 0xff000000u;
    QImage picture_;
    State state_ = State::Idle;
    int32_t index_ = 0;
    uint32_t transitionId_ = 0;
    int progress_ = 0;
    int64_t holdUntil_ = 0;
};
