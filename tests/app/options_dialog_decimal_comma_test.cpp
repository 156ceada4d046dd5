// The Options dialog on a German desktop: the slide duration and transition
// typed with a decimal comma, or a keypad's point, keep their fraction.
#include "app/options_dialog.h"
#include "platform/settings/app_settings.h"

#include "test_support.h"
#include "typing.h"

#include <QDoubleSpinBox>
#include <gtest/gtest.h>

TEST(OptionsDecimalComma, TypedSecondsKeepTheirFraction)
{
    const test::DecimalCommaLocale german;
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not available";
    struct Case {
        const char* duration;
        const char* transition;
    };
    for (const Case& c : {Case{"2,5", "1,5"}, Case{"2.5", "1.5"}}) {
        SCOPED_TRACE(c.duration);
        AppSettings settings;
        TfOptions dialog(settings);
        dialog.show();
        test::typeInto(dialog.findChild<QDoubleSpinBox*>("seDuration"), QString::fromLatin1(c.duration));
        test::typeInto(dialog.findChild<QDoubleSpinBox*>("seTransition"), QString::fromLatin1(c.transition));
        EXPECT_EQ(dialog.duration(), 2.5);
        EXPECT_EQ(dialog.transitionTime(), 1.5);
        EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>("seDuration")->text(), "2,5");
        dialog.reject();
    }
}
