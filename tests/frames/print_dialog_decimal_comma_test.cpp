// The print dialog on a German desktop: margins, size and gamma typed with a
// decimal comma, or a keypad's point, reach the layout with their fraction.
#include "frames/print_frames.h"
#include "frames/print_frames_dialog.h"

#include "scripted_dialogs.h"
#include "test_support.h"
#include "typing.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <gtest/gtest.h>

TEST(PrintDialogDecimalComma, TypedMillimetresAndGammaKeepTheirFraction)
{
    // The locale object is held for the whole test. The test stops if de_DE.UTF-8 cannot be set.
    const test::DecimalCommaLocale german;
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not available";
    struct Field {
        const char* name;
        double expected;
        std::function<double(const PrintLayout&)> read;
    };
    const Field fields[] = {
        {"seMarginLeft", 12.5, [](const PrintLayout& l) { return l.marginsMm.left(); }},
        {"seMarginBottom", 7.5, [](const PrintLayout& l) { return l.marginsMm.bottom(); }},
        {"seWidth", 120.5, [](const PrintLayout& l) { return l.specifiedSizeMm.width(); }},
        {"seGamma", 1.5, [](const PrintLayout& l) { return l.gamma; }},
    };
    for (const char mark : {',', '.'}) {
        ScriptedDialogs dialogs;
        PrintFramesDialog dialog({test::patternImage(161, 121)}, PrintLayout{}, dialogs);
        // Specified size is chosen first, so the typed width is read back from specifiedSizeMm.
        dialog.findChild<QComboBox*>("cbSizeMode")->setCurrentText("Specified size");
        for (const Field& field : fields) {
            SCOPED_TRACE(std::string(field.name) + " typed with " + mark);
            // Each value is printed with one decimal and its point is swapped for the mark. On the
            // first pass 12.5 becomes "12,5"; on the second it stays "12.5".
            const QString typed = QString::number(field.expected, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(mark));
            test::typeInto(dialog.findChild<QDoubleSpinBox*>(QLatin1String(field.name)), typed);
            // Exact equality is fine here because every expected value is a half, which a double
            // holds exactly.
            EXPECT_EQ(field.read(dialog.layout()), field.expected);
        }
        // Rejecting closes this dialog before the next pass builds a fresh one.
        dialog.reject();
    }
}
