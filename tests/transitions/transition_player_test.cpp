// The players' timing on a clock moved by hand: the steps of one transition,
// the slide show's transition and hold times, Stop, and failures.
#include "platform/error.h"
#include "platform/random.h"
#include "transitions/slide_show_player.h"
#include "transitions/transition_engine.h"
#include "transitions/transition_player.h"

#include "manual_clock.h"
#include "test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kBackground = 0xff204060;

QImage solid(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

TEST(TransitionSchedule, StepsShareTheTimeEvenlyAndTheLastComesExactlyAtTheEnd)
{
    struct Case {
        int32_t milliseconds, pace;
        int32_t steps, lastMs;   // lastMs: the transition's length as played
        int32_t shortest, longest;   // of the times between neighbouring steps
    };
    const Case cases[] = {
        {1000, 25, 25, 1000, 40, 40},
        {1500, 60, 90, 1500, 16, 17},
        {2000, 60, 120, 2000, 16, 17},
        {100, 1000, 100, 100, 1, 1},
        {100, 5000, 100, 100, 1, 1},   // never more than a step a millisecond
        {10, 60, 1, 10, 10, 10},       // shorter than one screen picture: one step
        {0, 60, 1, 1, 1, 1},           // no time at all plays over 1 ms
        {-5, 60, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.milliseconds << " ms at " << c.pace);
        const TransitionSchedule schedule = TransitionSchedule::of(c.milliseconds, c.pace);
        EXPECT_EQ(schedule.steps, c.steps);
        EXPECT_EQ(schedule.due(0), 0);
        EXPECT_EQ(schedule.due(schedule.steps), c.lastMs);
        int64_t shortest = INT64_MAX, longest = 0;
        for (int32_t a = 1; a <= schedule.steps; ++a) {
            const int64_t gap = schedule.due(a) - schedule.due(a - 1);
            shortest = std::min(shortest, gap);
            longest = std::max(longest, gap);
            // stepAt is the inverse of due: a step shows from its due time on.
            EXPECT_EQ(schedule.stepAt(schedule.due(a)), a);
            EXPECT_EQ(schedule.stepAt(schedule.due(a) - 1), a - 1);
        }
        EXPECT_EQ(shortest, c.shortest);
        EXPECT_EQ(longest, c.longest);
        EXPECT_EQ(schedule.stepAt(-1), 0);
        EXPECT_EQ(schedule.stepAt(int64_t(c.lastMs) * 10), schedule.steps);
    }
}

TEST(TransitionPlayer, ShowsTheStepsOnTimeAndEndsOnTheNewPictureExactly)
{
    test::ManualClock clock;
    TransitionPlayer player(clock, 25);
    int pictures = 0, finished = 0;
    QObject::connect(&player, &TransitionPlayer::pictureChanged, [&] { ++pictures; });
    QObject::connect(&player, &TransitionPlayer::finished, [&] { ++finished; });
    const QImage from = test::patternImage(40, 30, 1);
    const QImage to = test::patternImage(40, 30, 2);

    player.start(from, to, 1, 1000, kBackground);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(test::imageDifference(from, player.picture()), QString());

    clock.advance(39);
    player.tick();
    EXPECT_EQ(pictures, 1) << "nothing new before the first step is due";
    clock.advance(1);
    player.tick();
    EXPECT_EQ(player.step(), 1);
    EXPECT_EQ(pictures, 2);

    // A late tick catches up in one picture.
    clock.advance(400);
    player.tick();
    EXPECT_EQ(player.step(), 11);
    EXPECT_EQ(pictures, 3);
    EXPECT_TRUE(player.running());

    clock.advance(559);
    player.tick();
    EXPECT_EQ(player.step(), 24);
    EXPECT_EQ(finished, 0);
    clock.advance(1);
    player.tick();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player.running());
    EXPECT_EQ(test::imageDifference(to, player.picture()), QString());

    clock.advance(1000);
    player.tick();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(pictures, 5);
}

TEST(TransitionPlayer, ALateTickStillRendersEverySkippedStepInOrder)
{
    // Random points accumulate from step to step: skipping a step would lose
    // the points it places.
    const QSize size(48, 32);
    const QImage from = test::patternImage(size.width(), size.height(), 5);
    const QImage to = test::patternImage(size.width(), size.height(), 6);
    test::ManualClock clock;
    TransitionPlayer player(clock, 20);
    RandomSeed(77);
    player.start(from, to, 25, 1000, kBackground);
    clock.advance(350);   // steps 1 .. 7 of 20 are due
    player.tick();
    ASSERT_EQ(player.step(), 7);

    TransitionEngine engine;
    engine.Resize(size.width(), size.height());
    engine.BeginTransition(&from, to, kBackground);
    RandomSeed(77);
    for (int32_t a = 1; a <= 7; ++a)
        engine.RenderTransitionStep(a, 20, 25);
    EXPECT_EQ(test::imageDifference(engine.TransitionImage, player.picture()), QString());
}

TEST(TransitionPlayer, SlowStepsLeaveTheRestForTheNextTick)
{
    // A clock on which every reading takes 7 ms: rendering looks slow.
    struct SlowClock : PlayerClock {
        mutable int64_t time = 0;
        int64_t now() const override { return time += 7; }
    } clock;
    TransitionPlayer player(clock, 50);   // 20 ms a screen picture
    player.start(solid({8, 8}, 0xff000000u), solid({8, 8}, 0xffffffffu), 1, 1000, kBackground);
    clock.time += 400;                    // 20 steps are due
    player.tick();
    EXPECT_GT(player.step(), 0);
    EXPECT_LT(player.step(), 10) << "the tick gave way after about 20 ms";
    const int32_t reached = player.step();
    player.tick();
    EXPECT_GT(player.step(), reached);
}

TEST(TransitionPlayer, AbortedTransitionNeverFinishes)
{
    test::ManualClock clock;
    TransitionPlayer player(clock, 60);
    int finished = 0;
    QObject::connect(&player, &TransitionPlayer::finished, [&] { ++finished; });
    player.start(solid({8, 8}, 0xff000000u), solid({8, 8}, 0xffffffffu), 1, 500, kBackground);
    clock.advance(200);
    player.tick();
    player.abort();
    clock.advance(1000);
    player.tick();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(player.running());
}

TEST(SlideShowTiming, TransitionIdsAndHoldTimes)
{
    struct Case {
        uint32_t kind;
        double duration, transition;
        uint32_t id;
        int32_t transitionMs, holdMs;
    };
    const Case cases[] = {
        {0, 2, 1, 0, 1000, 2000},        // no transition: shown at once for the whole duration
        {5, 2, 1.5, 5, 1500, 500},
        {5, 1, 2, 5, 2000, 100},         // a transition longer than the duration: 100 ms hold
        {5, 2, 2, 5, 2000, 100},
        {3, 2.3, 1.1, 3, 1100, 1200},    // exact on the decimal times
        {7, 0.1, 0.1, 7, 100, 100},
        {109, 2, 1, 1, 1000, 1000},      // the four kinds that play as the cross fade
        {110, 2, 1, 1, 1000, 1000},
        {154, 2, 1, 1, 1000, 1000},
        {155, 2, 1, 1, 1000, 1000},
        {108, 2, 1, 108, 1000, 1000},
        {156, 2, 1, 156, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.duration << " s / " << c.transition << " s");
        const ShowSlideTiming timing = SlideTiming({c.kind, c.duration, c.transition});
        EXPECT_EQ(timing.transitionId, c.id);
        EXPECT_EQ(timing.transitionMs, c.transitionMs);
        EXPECT_EQ(timing.holdMs, c.holdMs);
    }
}

namespace {

// A show of three slides on a clock moved by hand, with a log of what
// happened when (milliseconds after Play).
struct Show {
    static constexpr QSize kSize{60, 40};
    test::ManualClock clock;
    SlideShowPlayer player{clock, 50};
    std::vector<QImage> pictures{solid(kSize, 0xffff0000u), solid(kSize, 0xff00ff00u), solid({30, 20}, 0xff0000ffu)};
    QStringList log;
    int64_t playedAt = 0;

    explicit Show(std::vector<ShowSlide> slides)
    {
        player.setShow(std::move(slides), kSize, kBackground, [this](int index) {
            if (pictures.at(size_t(index)).isNull())
                throw KelvaraError(QStringLiteral("slide%1.png: No such file or directory").arg(index));
            return pictures.at(size_t(index));
        });
        QObject::connect(&player, &SlideShowPlayer::progressChanged,
                         [this](int progress) { note(QStringLiteral("progress %1").arg(progress)); });
        QObject::connect(&player, &SlideShowPlayer::failed, [this](const QString& message) { note(message); });
    }

    void note(const QString& what) { log << QStringLiteral("%1 %2").arg(clock.now() - playedAt).arg(what); }

    QString where() const
    {
        static const char* const names[] = {"idle", "transition", "hold", "ended"};
        return QStringLiteral("%1 %2").arg(QLatin1String(names[int(player.state())])).arg(player.PreviewIndex());
    }

    // Plays, then ticks every 10 ms up to `until` ms, noting every change
    // of state or slide.
    std::string playUntil(int64_t until)
    {
        playedAt = clock.now();
        log.clear();
        player.Play();
        QString last = where();
        note(last);
        while (clock.now() - playedAt < until) {
            clock.advance(10);
            player.tick();
            if (where() != last) {
                last = where();
                note(last);
            }
        }
        return log.join(QStringLiteral(", ")).toStdString();
    }
};

} // namespace

TEST(SlideShowPlayer, EachSlideComesInThroughItsTransitionAndStaysForItsDuration)
{
    Show show({{0, 2, 1}, {5, 2, 1.5}, {1, 1, 2}});
    // Slide 0 at once for 2 s; slide 1: 1500 ms of transition, 500 ms held;
    // slide 2: 2000 ms of transition (longer than its duration), then the end.
    EXPECT_EQ(show.playUntil(9000), "0 progress 1, 0 hold 1, 2000 transition 1, 3500 progress 2, 3500 hold 2, "
                                    "4000 transition 2, 6000 progress 3, 6000 ended 2");
    EXPECT_EQ(show.player.PreviewTransitionId(), 1u);

    // The last slide, smaller than the frame, lies over the one before it.
    const QImage& shown = show.player.picture();
    EXPECT_EQ(shown.pixel(5, 5), 0xff0000ffu);
    EXPECT_EQ(shown.pixel(45, 30), 0xff00ff00u);
}

TEST(SlideShowPlayer, AfterALongTransitionTheSlideIsHeldForATenthOfASecond)
{
    Show show({{1, 1, 1}, {5, 1, 2}, {0, 1, 1}});
    EXPECT_EQ(show.playUntil(5000), "0 transition 0, 1000 progress 1, 1000 hold 1, 1100 transition 1, "
                                    "3100 progress 2, 3100 hold 2, 3200 progress 3, 3200 ended 2");
}

TEST(SlideShowPlayer, TransitionFramesLieBetweenTheTwoSlides)
{
    Show show({{0, 1, 1}, {1, 3, 1}});
    show.playUntil(1500);   // half way through the cross fade into slide 1
    ASSERT_EQ(show.player.state(), SlideShowPlayer::State::InTransition);
    const QRgb mid = show.player.picture().pixel(10, 10);
    EXPECT_GT(qRed(mid), 0);
    EXPECT_GT(qGreen(mid), 0);
    EXPECT_EQ(show.player.progress(), 1);
}

TEST(SlideShowPlayer, StopEndsTheShowAndNothingPendingComesBack)
{
    Show show({{0, 1, 1}, {5, 2, 1.5}, {0, 2, 1}});
    show.playUntil(1700);   // inside slide 1's transition
    ASSERT_EQ(show.player.state(), SlideShowPlayer::State::InTransition);
    show.player.Stop();
    EXPECT_EQ(show.player.progress(), 0);
    EXPECT_EQ(show.player.PreviewIndex(), 0);
    EXPECT_EQ(test::imageDifference(solid(Show::kSize, kBackground), show.player.picture()), QString());

    show.clock.advance(5000);   // long after the transition and the hold would have ended
    show.player.tick();
    EXPECT_EQ(show.player.state(), SlideShowPlayer::State::Idle);
    EXPECT_EQ(show.player.progress(), 0);

    // Play starts again from the first slide.
    show.playUntil(0);
    EXPECT_EQ(show.player.PreviewIndex(), 1);
    EXPECT_EQ(show.player.state(), SlideShowPlayer::State::Holding);
    EXPECT_EQ(show.player.picture().pixel(0, 0), 0xffff0000u);
}

TEST(SlideShowPlayer, ASlideThatCannotBeReadStopsTheShowWithItsMessage)
{
    Show show({{0, 1, 1}, {5, 2, 1}, {0, 2, 1}});
    show.pictures[1] = QImage();
    EXPECT_EQ(show.playUntil(3000),
              "0 progress 1, 0 hold 1, 1000 progress 0, 1000 slide1.png: No such file or directory, 1000 idle 0");
}
