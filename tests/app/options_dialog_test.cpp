// The Options dialog, driven through its controls by object name.
#include "app/options_dialog.h"
#include "platform/ui/image_view.h"
#include "transitions/sample_pictures.h"
#include "transitions/transition_player.h"

#include "manual_clock.h"
#include "test_support.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The dialog is bound to settings for the whole test: OK copies the controls into settings,
// closing another way stores nothing.
class OptionsTest : public ::testing::Test {
protected:
    template <typename T>
    T* control(const char* name)
    {
        auto* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Selects all and deletes before typing real key clicks, so the field ends up holding exactly
    // the given text, and an empty string leaves it empty.
    void typeResolution(const QString& text)
    {
        auto* field = control<QLineEdit>("edResolution");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // A radio button takes clicks on its indicator and label, not on its blank end.
    void choose(const char* name)
    {
        auto* item = control<QRadioButton>(name);
        // The click lands 6 px from the left edge at half the button's height.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }

    void clickOk() { QTest::mouseClick(control<QPushButton>("btOK"), Qt::LeftButton); }

    // Default settings start with resolution 72 and time stamp 0, which the reject test checks.
    AppSettings settings;
    TfOptions dialog{settings};
};

} // namespace

TEST_F(OptionsTest, ResolutionTextThatIsNotAWholeNumberBecomes72)
{
    struct Case { const char* typed; int32_t stored; };
    // Text that is not a whole number is stored as 72; whole numbers are kept as typed, including
    // -10 and 0.
    const Case cases[] = {{"abc", 72}, {"", 72}, {"12.5", 72}, {"300", 300}, {"-10", -10}, {"0", 0}};
    for (const Case& c : cases) {
        // Resolution is set to 150 each round, so a stored 72 can only come from the conversion
        // and not from the previous round.
        settings.resolution = 150;
        // Shown again each round because OK hides the dialog.
        dialog.show();
        typeResolution(QString::fromLatin1(c.typed));
        clickOk();
        EXPECT_EQ(settings.resolution, c.stored) << c.typed;
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(OptionsTest, OpeningShowsTheStoredValuesAndOkKeepsThem)
{
    settings.resolution = 300;
    settings.timeStamp = 2;
    dialog.show();
    EXPECT_EQ(control<QLineEdit>("edResolution")->text(), QStringLiteral("300"));
    EXPECT_TRUE(control<QRadioButton>("rbTimeStamp2")->isChecked());
    clickOk();
    EXPECT_EQ(settings.resolution, 300);
    EXPECT_EQ(settings.timeStamp, 2);
}

TEST_F(OptionsTest, OkStoresTheChosenTimeStampAndClosingWithoutOkStoresNothing)
{
    dialog.show();
    choose("rbTimeStamp3");
    typeResolution(QStringLiteral("600"));
    dialog.reject();  // the close box
    EXPECT_EQ(settings.resolution, 72);
    EXPECT_EQ(settings.timeStamp, 0);

    dialog.show();
    // Reopening reloads the controls from settings, so edits made before the close box are gone.
    EXPECT_TRUE(control<QRadioButton>("rbTimeStamp0")->isChecked()) << "reopening shows the stored item again";
    EXPECT_EQ(control<QLineEdit>("edResolution")->text(), QStringLiteral("72"));
    choose("rbTimeStamp3");
    clickOk();
    EXPECT_EQ(settings.timeStamp, 3);
}

TEST_F(OptionsTest, LayoutTextsAndRanges)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog.size(), QSize(427, 298));
    auto* pages = control<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Output"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("AVI Creator"));
    EXPECT_EQ(control<QLineEdit>("edResolution")->toolTip(), QStringLiteral("changes the resolution of an images"));
    const char* items[] = {"filename_hh-mm-ss-ff", "filename_hh.mm.ss,ff", "filename[hh-mm-ss-ff]",
                           "filename[hh.mm.ss,ff]"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(control<QRadioButton>(QStringLiteral("rbTimeStamp%1").arg(i).toLatin1())->text(),
                  QLatin1String(items[i]));

    auto* effects = control<QComboBox>("cbEffect");
    // 160 effects, each listed as "<number> - <name>", from 0 "None" to 159; the default kind is
    // 0.
    ASSERT_EQ(effects->count(), 160);
    EXPECT_EQ(effects->itemText(0), QStringLiteral("0 - None"));
    EXPECT_EQ(effects->itemText(159), QStringLiteral("159 - Uneven Blinds from Bottom"));
    EXPECT_EQ(effects->maxVisibleItems(), 20);
    EXPECT_EQ(dialog.transitionKind(), 0);

    struct Field { const char* name; double minimum, maximum, value; };
    // Both spin boxes step by 0.1 with one decimal; duration runs 0.5 to 50 s with default 2,
    // transition 0.5 to 2 s with default 1.
    for (const Field& f : {Field{"seDuration", 0.5, 50.0, 2.0}, Field{"seTransition", 0.5, 2.0, 1.0}}) {
        auto* field = control<QDoubleSpinBox>(f.name);
        EXPECT_DOUBLE_EQ(field->minimum(), f.minimum) << f.name;
        EXPECT_DOUBLE_EQ(field->maximum(), f.maximum) << f.name;
        EXPECT_DOUBLE_EQ(field->value(), f.value) << f.name;
        EXPECT_DOUBLE_EQ(field->singleStep(), 0.1) << f.name;
        EXPECT_EQ(field->decimals(), 1) << f.name;
    }
}

TEST_F(OptionsTest, DemonstrationPlaysTheChosenEffectBetweenTheSamplesEveryDuration)
{
    test::ManualClock clock;
    // With a manual clock, a transition only moves when the test advances the clock and calls
    // player.tick().
    dialog.setClock(clock);
    auto* timer = dialog.findChild<QTimer*>(QStringLiteral("DemoTimer"));
    ASSERT_NE(timer, nullptr);
    auto* view = control<ImageView>("imDemo");
    TransitionPlayer& player = dialog.demoPlayer();
    EXPECT_FALSE(timer->isActive());
    dialog.show();
    EXPECT_TRUE(timer->isActive());
    // The demonstration timer starts with a 1000 ms interval on show.
    EXPECT_EQ(timer->interval(), 1000);

    // "0 - None": the pictures change without a transition.
    control<QDoubleSpinBox>("seDuration")->setValue(0.5);
    control<QDoubleSpinBox>("seTransition")->setValue(2.0);
    // Each demonstration tick sets the interval to the duration in ms, 0.5 s becoming 500, and
    // with kind 0 it swaps straight to sample 2 without running the player.
    dialog.DemoTimerTimer();
    EXPECT_EQ(timer->interval(), 500) << "a new transition every 0.5 s, however long the transition";
    EXPECT_EQ(test::imageDifference(SamplePicture2(), view->image()), QString());
    EXPECT_FALSE(player.running());

    // Kind 1 over 2000 ms: the old picture first, a blend half way, the new one at the end.
    dialog.setTransitionKind(1);
    dialog.DemoTimerTimer();
    EXPECT_TRUE(player.running());
    // The transition lasts seTransition: 2.0 s gives 2000 ms, so at 1000 ms the view matches
    // neither sample and at 2000 ms it shows sample 1 and the player stops.
    EXPECT_EQ(player.schedule().milliseconds, 2000);
    EXPECT_EQ(test::imageDifference(SamplePicture2(), view->image()), QString());
    clock.advance(1000);
    player.tick();
    EXPECT_NE(test::imageDifference(SamplePicture2(), view->image()), QString());
    EXPECT_NE(test::imageDifference(SamplePicture1(), view->image()), QString());
    clock.advance(1000);
    player.tick();
    EXPECT_FALSE(player.running());
    EXPECT_EQ(test::imageDifference(SamplePicture1(), view->image()), QString());

    // A tick that comes while a transition runs starts the next one from the
    // picture it has reached.
    dialog.DemoTimerTimer();
    clock.advance(500);
    player.tick();
    const QImage reached = view->image();
    dialog.DemoTimerTimer();
    EXPECT_EQ(test::imageDifference(reached, view->image()), QString());
    // The new transition starts at the current clock time, from the picture reached 500 ms into
    // the previous one.
    EXPECT_EQ(player.startedAt(), clock.now());

    // Closing stops both the demonstration timer and any running transition.
    dialog.reject();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(player.running());
}

TEST_F(OptionsTest, ScreenshotOfTheDemonstrationHalfWayThroughATransition)
{
    // Skipped unless a screenshot folder is given, so normal runs save nothing.
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save a picture of the dialog";
    test::ManualClock clock;
    dialog.setClock(clock);
    dialog.show();
    dialog.selectAviCreatorPage();
    dialog.setTransitionKind(27);
    dialog.DemoTimerTimer();   // to SAMPLE2, which the view already shows
    clock.advance(2000);
    dialog.DemoTimerTimer();   // to SAMPLE1
    // The transition keeps its default 1.0 s, so 500 ms after the second tick it is half way.
    clock.advance(500);
    dialog.demoPlayer().tick();
    test::saveScreenshot(dialog, QStringLiteral("options_demonstration.png"));
}

TEST(SamplePictures, AreSixteenColourPicturesOfTheDemonstrationSize)
{
    for (const QImage& picture : {SamplePicture1(), SamplePicture2()}) {
        // Both samples are 150 x 109 with at most 16 colours, and they must differ, or a
        // transition between them would not show.
        EXPECT_EQ(picture.size(), QSize(150, 109));
        EXPECT_LE(picture.colorCount(), 16);
    }
    EXPECT_NE(test::imageDifference(SamplePicture1(), SamplePicture2()), QString());
}
