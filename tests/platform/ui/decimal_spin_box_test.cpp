// Decimal fields read what people type in their locale, and the other mark
// of '.' and ',' as the decimal point too, never as a group separator.
#include "platform/ui/decimal_spin_box.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Typed {
    QLocale locale;
    const char* suffix;
    const char* keys;
    double value;
    const char* shown;   // after Enter
};

TEST(DecimalSpinBox, ReadsEitherMarkAsTheDecimalPointAndShowsTheLocales)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Typed cases[] = {
        {german, "", "1,5", 1.5, "1,50"},
        {german, "", "1.5", 1.5, "1,50"},   // would be 15 with '.' as the group separator
        {german, "", "0,04", 0.04, "0,04"},
        {german, " mm", "12.25", 12.25, "12,25 mm"},
        {french, "", "2.5", 2.5, "2,50"},
        {french, "", "2,5", 2.5, "2,50"},
        {english, "", "1.5", 1.5, "1.50"},
        {english, "", "1,5", 1.5, "1.50"},  // would be 15 with ',' as the group separator
        {QLocale::c(), " mm", "7,75", 7.75, "7.75 mm"},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.keys);
        DecimalSpinBox field;
        field.setLocale(c.locale);
        field.setDecimals(2);
        field.setRange(0, 10000);
        field.setSuffix(QString::fromLatin1(c.suffix));
        field.setValue(60);
        field.show();
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(c.keys));
        EXPECT_DOUBLE_EQ(field.value(), c.value);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(field.value(), c.value);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    }
}

TEST(DecimalSpinBox, ShowsLargeNumbersWithoutGroupSeparators)
{
    DecimalSpinBox field;
    field.setLocale(QLocale(QLocale::German, QLocale::Germany));
    field.setDecimals(1);
    field.setRange(0, 100000);
    field.setValue(12345.5);
    EXPECT_EQ(field.text(), "12345,5");
}

} // namespace
