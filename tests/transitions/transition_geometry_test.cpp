/*
 * Checks the rounding of Percent and ProgressSize against tables of cases; the two round halves
 * differently, Percent to the even neighbour and ProgressSize away from zero.
 */
#include "transitions/transition_geometry.h"

#include <gtest/gtest.h>

TEST(TransitionGeometry, PercentRoundsHalvesToEven)
{
    struct Case { int32_t a, b, percent; };
    // Worked halves: 3/200 is 1.5 per cent and 5/200 is 2.5, yet both give 2, and 1/200 (0.5)
    // gives 0.
    for (const Case c : {Case{1, 1, 100}, {7, 7, 100}, {1, 200, 0}, {1, 199, 1}, {3, 200, 2}, {5, 200, 2},
                         {1, 8, 12}, {3, 8, 38}, {1, 3, 33}, {2, 3, 67}, {199, 200, 100}})
        EXPECT_EQ(Percent(c.a, c.b), c.percent) << c.a << "/" << c.b;
}

TEST(TransitionGeometry, ProgressSizeFollowsTheLongerSide)
{
    struct Case { int32_t w, h, percent; ProgressSizes expected; };
    // Swapping width and height keeps u at 2133, so u depends on the longer side only.
    const Case cases[] = {
        {1920, 1080, 100, {1920, 1080, 2133}}, // a = b: the whole frame, u = MulDiv(1920, 100, 90)
        {1080, 1920, 100, {1080, 1920, 2133}},
        {1920, 1080, 0, {0, 0, 0}},
        {1920, 1080, 1, {19, 11, 21}},         // pw = 19.2 -> 19, ph = 10.69 -> 11
        {1, 1, 49, {0, 0, 1}},                 // u = MulDiv(1, 49, 90) = 0.54 -> 1
        {1, 1, 50, {1, 1, 1}},                 // MulDiv(1, 50, 100) = 0.5 -> 1, halves away from zero
        {1, 1, 44, {0, 0, 0}},
        {3, 2, 50, {2, 1, 2}},                 // pw = 1.5 -> 2, ph = MulDiv(2, 2, 3) = 1.33 -> 1
        {10, 10, 25, {3, 3, 3}},               // 2.5 -> 3 in both directions
    };
    // The failure message calls ProgressSize again to print pw, ph and u one by one.
    for (const Case& c : cases)
        EXPECT_EQ(ProgressSize(c.w, c.h, c.percent), c.expected)
            << c.w << "x" << c.h << " at " << c.percent << ": got " << ProgressSize(c.w, c.h, c.percent).pw << ","
            << ProgressSize(c.w, c.h, c.percent).ph << "," << ProgressSize(c.w, c.h, c.percent).u;
}
