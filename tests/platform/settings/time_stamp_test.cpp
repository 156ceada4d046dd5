/*
 * Checks TimeStampText against positions counted in units of 100 nanoseconds, where one hour is
 * 36,000,000,000. Styles 0 to 3 differ in prefix, brackets and separators; fields are truncated to
 * hundredths and padded to two digits; hours may grow past two digits; any other style gives empty
 * text.
 */
#include "platform/settings/time_stamp.h"

#include <gtest/gtest.h>

TEST(TimeStampText, FormatsEveryStyleWithTwoDigitFields)
{
    struct Case { int64_t position; int format; const char* text; };
    const int64_t oneHour = 36'000'000'000;
    // 37,230,500,000 units is 3723.05 seconds: 1 hour, 2 minutes, 3 seconds and 5 hundredths.
    const Case cases[] = {
        {37'230'500'000, 0, "_01-02-03-05"},
        {37'230'500'000, 1, "_01.02.03,05"},
        {37'230'500'000, 2, "[01-02-03-05]"},
        {37'230'500'000, 3, "[01.02.03,05]"},
        {0, 0, "_00-00-00-00"},
        {100 * oneHour, 0, "_100-00-00-00"},
        {99'999, 0, "_00-00-00-00"},   // below one hundredth
        {12'340'000, 2, "[00-00-01-23]"},
        {37'230'500'000, 4, ""},
        {37'230'500'000, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeStampText(c.position, c.format), QString::fromLatin1(c.text)) << c.position << " " << c.format;
}
