/*
 * Checks the position model's functions directly on literal inputs, with no shared state.
 * Conversions run between 100 ns media units, frame numbers, hours-minutes-seconds and
 * decimal-second text. The ruler for a given width gets its step, labels and major and minor
 * ticks, and marker and mouse x positions are mapped to and from media time. File and frame-format
 * checks decide when frame numbers are offered.
 */
#include "video/position_model.h"

#include <gtest/gtest.h>

namespace {

// Going by the expectations below (2.5 s is 25,000,000), one second is 10,000,000 units of 100 ns.
constexpr int64_t kSecond = kUnitsPerSecond;

TEST(PositionModel, ConversionsUseExact64BitProducts)
{
    // 12.34 s of 25 fps video lies in frame 308, which starts at 12.32 s.
    EXPECT_EQ(MediaTimeToFrame(123'400'000, {25, 1}), 308);
    // Frame 308 at 25 fps starts at 308 / 25 = 12.32 s, which is 123,200,000 units.
    EXPECT_EQ(FrameToMediaTime(308, {25, 1}), 123'200'000);
    // 3 h of 25 fps video: the product leaves 32 bits far behind.
    EXPECT_EQ(MediaTimeToFrame(3 * 3600 * kSecond - 1, {25, 1}), 269'999);
    // 269,999 frames × 400,000 units per frame gives 107,999,600,000 units.
    EXPECT_EQ(FrameToMediaTime(269'999, {25, 1}), 10'799'960'000'0);
    EXPECT_EQ(FrameToMediaTime(1, {3, 7}), 23'333'334); // rounded up into the frame
    EXPECT_EQ(FrameToMediaTime(5, FrameRate{}), 0);      // no rate stated
    // A zero numerator gives frame 0 instead of dividing by zero.
    EXPECT_EQ(MediaTimeToFrame(5, FrameRate{0, 1}), 0);
    EXPECT_EQ(HmsToMediaTime(1, 2, 3), 3723 * kSecond);
    EXPECT_EQ(HmsToMediaTime(0, 0, -5), -5 * kSecond); // negative fields are not refused
    // 2,000,000,000 h × 3600 × 10^7 is about 7.2 × 10^19, past the int64 range, so the result is
    // clamped to INT64_MAX.
    EXPECT_EQ(HmsToMediaTime(2'000'000'000, 0, 0), INT64_MAX);
    EXPECT_EQ(SecondsToMediaTime(0.02), 200'000);
    EXPECT_EQ(SecondsToMediaTime(2.5), 25'000'000);
    EXPECT_EQ(SecondsToMediaTime(0.29), 2'900'000); // 0.29 * 1e7 is 2899999.99... in binary
}

// Frame numbers survive frame -> media time -> frame, and the media time of a
// decoded frame (its start, rounded up to 100 ns) names that frame, whatever
// the rate; at 30000/1001 a frame lasts 333,666.67 units.
TEST(PositionModel, FrameNumbersRoundTripAtEveryRate)
{
    struct Rate { int64_t num, den; uint32_t frames; };
    const Rate rates[] = {{30000, 1001, 51}, {30000, 1001, 60}, {25, 1, 750}, {24000, 1001, 1000}, {3, 1, 7}};
    for (const Rate& rate : rates) {
        // Frame boundaries are worked out in 128 bits and rounded up to a whole unit, the same
        // start a decoded frame gets; at 30000/1001 frame 1 starts at ceil(333,666.67) = 333,667.
        const auto ceilDiv = [](__int128 a, __int128 b) { return int64_t((a + b - 1) / b); };
        const int64_t duration = ceilDiv(__int128(rate.frames) * rate.den * kSecond, rate.num);
        for (int64_t frame = 0; frame < rate.frames; ++frame) {
            const int64_t start = ceilDiv(__int128(frame) * rate.den * kSecond, rate.num);
            const int64_t next = ceilDiv(__int128(frame + 1) * rate.den * kSecond, rate.num);
            // The model's frame position must fall in [start, next) of that frame, so it never
            // lands in the neighbouring frame.
            const int64_t position = FrameToMediaTime(frame, {rate.num, rate.den});
            ASSERT_GE(position, start) << rate.num << "/" << rate.den << " frame " << frame;
            ASSERT_LT(position, next) << rate.num << "/" << rate.den << " frame " << frame;
            ASSERT_EQ(MediaTimeToFrame(position, {rate.num, rate.den}), frame) << rate.num << " frame " << frame;
            // Both ends of the frame's unit span must map back to it, so truncation in
            // MediaTimeToFrame agrees with rounding up the starts.
            ASSERT_EQ(MediaTimeToFrame(start, {rate.num, rate.den}), frame) << rate.num << " start " << frame;
            ASSERT_EQ(MediaTimeToFrame(next - 1, {rate.num, rate.den}), frame) << rate.num << " end " << frame;
        }
        // The unit just before the rounded-up duration still belongs to the last frame.
        EXPECT_EQ(MediaTimeToFrame(duration - 1, {rate.num, rate.den}), rate.frames - 1);
    }
}

TEST(PositionModel, DecimalSecondsAreExact)
{
    struct Case { const char* text; std::optional<int64_t> units; };
    const Case cases[] = {
        {"1.4", 14'000'000},  {"0.0000001", 1},  {"2", 20'000'000}, {"0.29", 2'900'000}, {" 3.5 ", 35'000'000},
        {"1.40000000", 14'000'000}, {"1.", 10'000'000},
        {"0.00000001", std::nullopt}, {"-1", std::nullopt}, {"1e3", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalSecondsToMediaTime(c.text), c.units) << c.text;
}

TEST(PositionModel, HmsTextAndRulerLabels)
{
    // Seconds are truncated, so 12 h 59 s plus 0.9999999 s still prints 12:00:59, and hours do not
    // wrap at 100.
    EXPECT_EQ(HmsText(307 * kSecond), "0:05:07");
    EXPECT_EQ(HmsText(12 * 3600 * kSecond + 59 * kSecond + 9'999'999), "12:00:59");
    EXPECT_EQ(HmsText(0), "0:00:00");
    EXPECT_EQ(HmsText(100 * 3600 * kSecond), "100:00:00");
    // RulerLabelText takes whole seconds, not media units: 90 gives 0:01:30.
    EXPECT_EQ(RulerLabelText(90), "0:01:30");
    EXPECT_EQ(RulerLabelText(3600 + 9), "1:00:09");
}

TEST(PositionModel, AviFilesAreRecognisedInAnyCase)
{
    EXPECT_TRUE(IsAviFile("/videos/CLIP.AVI"));
    EXPECT_TRUE(IsAviFile("clip.avi"));
    // Only the last extension counts, whatever its case.
    EXPECT_FALSE(IsAviFile("clip.avi.mpg"));
    // The offer holds from 1 up to 9,999,999 and is refused at 0 and at 10,000,000.
    EXPECT_FALSE(FrameFormatOffered(0));
    EXPECT_TRUE(FrameFormatOffered(1));
    EXPECT_TRUE(FrameFormatOffered(9'999'999));
    EXPECT_FALSE(FrameFormatOffered(10'000'000));
}

TEST(PositionModel, RulerStepFollowsTheLabelCapacity)
{
    struct Case { int64_t total; int length; PositionFormat format; int64_t step; };
    // The step grows with the total against the pixel length: 22 s on 980 px still allows a label
    // every second, while 23 s moves to every 5 s. Frame rulers step in frame counts such as 100
    // or 500,000.
    const Case cases[] = {
        {95, 637, PositionFormat::Time, 10},     // C = 14.3, q = 6.6
        {22, 980, PositionFormat::Time, 1},      // exactly one second per label
        {23, 980, PositionFormat::Time, 5},
        {7200, 980, PositionFormat::Time, 600},    // q = 327
        {19000, 980, PositionFormat::Time, 900},
        {100000, 980, PositionFormat::Time, 18000},
        {750, 637, PositionFormat::Frame, 100},  // q = 52.5
        {14, 637, PositionFormat::Frame, 1},
        {50'000'000, 637, PositionFormat::Frame, 500000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RulerStep(c.total, c.length, c.format), c.step) << c.total << " in " << c.length;
}

TEST(PositionModel, RulerOfA95SecondVideoOn687Pixels)
{
    // The ruler starts at x 25 and spans 637 px of the 687, since a 95 s marker lands at 662.
    const RulerLayout ruler = LayoutRuler(687, 95 * kSecond, PositionFormat::Time, 0);
    EXPECT_EQ(ruler.step, 10);
    ASSERT_EQ(ruler.labels.size(), 10u);
    EXPECT_EQ(ruler.labels.front().text, "0:00:00");
    EXPECT_EQ(ruler.labels.back().text, "0:01:30");
    EXPECT_EQ(ruler.majorTicks.front(), 25);
    // Majors lie 637 × 10 / 95 = 67.05 px apart, truncated to 67 for the second tick.
    EXPECT_EQ(ruler.majorTicks[1], 25 + 67); // Trunc(637 * 10 / 95)
    EXPECT_EQ(ruler.labels[1].x, 25 + 50);   // Trunc(67.05 - 17)
    // Five minor ticks per 10 s step means one every 2 s, so 95 s gives indices 0 to 47, which is
    // 48 ticks; the last sits at 25 + int(47 × 13.41) = 655.
    EXPECT_EQ(ruler.minorTicks.size(), 48u);
    EXPECT_EQ(ruler.minorTicks.back(), 25 + int(47 * (637.0f * 10 / 95) / 5));
}

TEST(PositionModel, RulerOfMediaShorterThanOneSecondHasOneLabel)
{
    // From one unit up to just under a second, only the 0:00:00 label and one major tick at x 25
    // appear.
    for (const int64_t duration : {int64_t(1), kSecond - 1}) {
        const RulerLayout ruler = LayoutRuler(687, duration, PositionFormat::Time, 0);
        ASSERT_EQ(ruler.labels.size(), 1u);
        EXPECT_EQ(ruler.labels.front().text, "0:00:00");
        EXPECT_EQ(ruler.majorTicks, std::vector<int>{25});
    }
    EXPECT_EQ(LayoutRuler(40, 95 * kSecond, PositionFormat::Time, 0).labels.size(), 1u); // no room at all
}

TEST(PositionModel, FrameRulerLabelsAreFrameNumbers)
{
    // 750 frames on the same width step by 100, so the last label is frame 700.
    const RulerLayout ruler = LayoutRuler(687, 30 * kSecond, PositionFormat::Frame, 750);
    EXPECT_EQ(ruler.step, 100);
    EXPECT_EQ(ruler.labels.back().text, "700");
    EXPECT_EQ(ruler.minorTicks.size(), 38u); // Trunc(750 * 5 / 100) + 1
}

TEST(PositionModel, MarkerAndMouseMapOntoTheRuler)
{
    EXPECT_EQ(MarkerX(0, 95 * kSecond, 687), 25);
    EXPECT_EQ(MarkerX(95 * kSecond, 95 * kSecond, 687), 662);
    // A zero duration puts the marker at the ruler's start instead of dividing by zero.
    EXPECT_EQ(MarkerX(10 * kSecond, 0, 687), 25);
    EXPECT_EQ(RulerPosition(662, 687, 95 * kSecond), 95 * kSecond);
    // x values outside 25..662 clamp to the start or the end.
    EXPECT_EQ(RulerPosition(21, 687, 95 * kSecond), 0);        // clamped to the start
    EXPECT_EQ(RulerPosition(666, 687, 95 * kSecond), 95 * kSecond);
    // x 343 is 318 px into the ruler: 318 × 100 / 637 = 49.9, truncated to 49.
    EXPECT_EQ(RulerPosition(25 + 637 / 2, 687, 100), 49);     // Trunc(318 * 100 / 637)

    struct Point { int x, y; bool accepted; };
    // Points are accepted for x 20..667, five pixels either side of the 25..662 ruler, and for y
    // 14..38.
    for (const Point p : {Point{19, 20, false}, Point{20, 20, true}, Point{667, 20, true}, Point{668, 20, false},
                          Point{100, 13, false}, Point{100, 14, true}, Point{100, 38, true}, Point{100, 39, false}})
        EXPECT_EQ(RulerAcceptsPoint(p.x, p.y, 687), p.accepted) << p.x << "," << p.y;
}

} // namespace
