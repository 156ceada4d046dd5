// The CLI suite runs twice: in the "C" locale and, under the de_DE. prefix,
// in a decimal-comma locale. This holds the second run to what it claims:
// the tests and the programs they start both run in that locale.
#include "test_support.h"

#include <QByteArray>
#include <clocale>
#include <gtest/gtest.h>

TEST(CliLocale, TheTestsAndTheProgramsTheyStartRunInTheLocaleOfTheRun)
{
    const QByteArray locale = qgetenv("KELVARA_TEST_LOCALE");
    const bool decimalComma = !locale.isEmpty();
    if (decimalComma)
        EXPECT_EQ(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), locale);
    EXPECT_EQ(*std::localeconv()->decimal_point, decimalComma ? ',' : '.');
    const test::ToolResult child = test::runTool(QStringLiteral("locale"), {"-k", "decimal_point"});
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output.trimmed(), decimalComma ? "decimal_point=\",\"" : "decimal_point=\".\"");
}
