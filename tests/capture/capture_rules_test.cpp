// The capture window's plain rules: the date's field order follows the
// locale's short format, and the stamp follows the ticked boxes.
#include "capture/capture_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureRules, DateKeepsTheLocaleOrderWithFullFieldsAndDots)
{
    struct Case {
        const char* shortFormat;
        const char* expected;
    };
    // Every order is widened to a two-digit day and month and a four-digit year, joined by dots. A
    // named month (MMM) becomes MM, and an empty format falls back to day, month, year.
    for (const Case& c : {Case{"dd.MM.yyyy", "dd.MM.yyyy"}, Case{"M/d/yy", "MM.dd.yyyy"},
                          Case{"yyyy-MM-dd", "yyyy.MM.dd"}, Case{"d MMM yyyy", "dd.MM.yyyy"},
                          Case{"", "dd.MM.yyyy"}})
        EXPECT_EQ(CaptureDateFormat(c.shortFormat), c.expected) << c.shortFormat;
    EXPECT_EQ(QDate(2007, 5, 24).toString(CaptureDateFormat("M/d/yy")), "05.24.2007");
    EXPECT_EQ(QTime(14, 3, 59).toString(CaptureTimeFormat()), "14.03.59");
}

TEST(CaptureRules, StampFollowsTheTickedBoxes)
{
    struct Case {
        bool date, time;
        const char* expected;
    };
    // With neither box ticked the stamp is empty; with both, date and time are joined by a single
    // space.
    for (const Case& c : {Case{true, false, "24.05.2007"}, Case{false, true, "14.03.59"},
                          Case{true, true, "24.05.2007 14.03.59"}, Case{false, false, ""}})
        EXPECT_EQ(StampText("24.05.2007", "14.03.59", c.date, c.time), c.expected);
}

} // namespace
