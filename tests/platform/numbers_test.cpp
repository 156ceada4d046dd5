/*
 * Checks the number helpers against fixed cases: which texts StrToInt accepts and the error it
 * throws for the rest, the two rounding rules of Round and MulDiv, and how TruncDecimalProduct
 * truncates, caps and ignores the desktop's locale. TruncDecimalProduct is checked on decimal
 * digits, so a product such as 2.3 x 10 gives 23 where binary arithmetic would give 22.999.
 */
#include "platform/error.h"
#include "platform/numbers.h"
#include "test_support.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Numbers, StrToIntAcceptsDecimalAndHexAndRejectsTheRest)
{
    EXPECT_EQ(StrToInt(QStringLiteral("72")), 72);
    EXPECT_EQ(StrToInt(QStringLiteral(" -15 ")), -15);
    // A leading "$" reads the rest as hexadecimal: "$ff" gives 255.
    EXPECT_EQ(StrToInt(QStringLiteral("$ff")), 255);
    // Every rejected text must throw KelvaraError quoting the text as given, the empty one
    // included, and "99999999999" is refused as too large.
    for (const char* text : {"", "abc", "1.5", "12a", "99999999999"}) {
        try {
            StrToInt(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const KelvaraError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
    // StrToIntDef returns the default instead of throwing.
    EXPECT_EQ(StrToIntDef(QStringLiteral("abc"), 72), 72);
}

TEST(Numbers, RoundIsHalfToEvenAndMulDivHalfAwayFromZero)
{
    struct Case { double value; int64_t rounded; };
    // Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2, and -1.5 gives -2.
    for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.6, 3}})
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;

    struct MulDivCase { int32_t x, y, z, expected; };
    // MulDiv rounds ties away from zero: 3*1/2 = 1.5 gives 2, 1*-3/2 = -1.5 gives -2. 2000000000*3
    // exceeds 32 bits yet yields 1500000000, and a zero divisor yields -1.
    for (const MulDivCase c : {MulDivCase{1, 1, 2, 1}, {3, 1, 2, 2}, {-1, 1, 2, -1}, {1, -3, 2, -2},
                               {100, 199, 200, 100}, {7, 1, 3, 2}, {2000000000, 3, 4, 1500000000}, {5, 5, 0, -1}})
        EXPECT_EQ(MulDiv(c.x, c.y, c.z), c.expected) << c.x << "*" << c.y << "/" << c.z;
}

TEST(Numbers, TruncDecimalProductWorksOnTheDecimalDigits)
{
    struct Case { double value; int64_t factor, ceiling, expected; };
    const Case cases[] = {
        {2.3, 10, 1000, 23},           // a binary product gives 22.999…
        {2.3, 1000, 1 << 30, 2300},
        {0.1 * 3, 1000, 1 << 30, 300}, // 0.30000000000000004 reads as 0.3
        {2.0 - 1.5, 1000, 1 << 30, 500},
        {1.2345, 1000, 1 << 30, 1234}, // truncated, not rounded
        {1e20, 1000, 5000, 5000},      // held at the ceiling
        {0, 1000, 1 << 30, 0},
        {-1.5, 1000, 1 << 30, 0},
        {std::nan(""), 1000, 1 << 30, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncDecimalProduct(c.value, c.factor, c.ceiling), c.expected) << c.value << " x " << c.factor;
}

// A desktop in German or French writes 1,5 for 1.5: the digits must not
// follow the user's locale, or 1.5 s would count as 15.
TEST(Numbers, TruncDecimalProductIgnoresTheLocale)
{
    // The helper switches to a locale whose decimal mark is a comma; without that locale the test
    // fails instead of passing vacuously.
    const test::DecimalCommaLocale locale;
    ASSERT_TRUE(locale.ok()) << "de_DE.UTF-8 is not available";
    EXPECT_EQ(TruncDecimalProduct(1.5, 10, 1000), 15);
    EXPECT_EQ(TruncDecimalProduct(2.3, 1000, 1 << 30), 2300);
    // 0.04 s in 100 ns units is 400000, not a value scaled wrongly by a misread decimal mark.
    EXPECT_EQ(TruncDecimalProduct(0.04, 10'000'000, 1LL << 40), 400'000);
}
