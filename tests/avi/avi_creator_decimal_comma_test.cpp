// The AVI Creator on a German desktop: a slide's duration and transition
// typed with a decimal comma (or a keypad's point) give the slide, its
// caption and the written movie the same times as "1.5" typed anywhere else.
#include "avi/avi_creator.h"
#include "avi_writer_probe.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"
#include "scripted_dialogs.h"
#include "test_support.h"
#include "typing.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Holds what one write yields: the first slide's stored times, the caption shown under it and the
// movie's packet count as text, so that a run under the German locale can be compared field by
// field with a run under the default one.
struct Written {
    double duration = 0;
    double transition = 0;
    QString caption;
    QString frames;   // packets in the written movie
};

// Two slides at 10 frames per second, each with the typed times.
Written writeShow(const QString& duration, const QString& transition)
{
    // Each call builds its own folder, settings file and window, so two runs share only the
    // process locale that the caller sets.
    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    SettingsStore store(dir.file("settings.ini"));
    TfAviCreator creator(dialogs, store, [] { return SlideDefaults{1, 2, 1}; }, nullptr);
    creator.findChild<QSpinBox*>("seFrameWidth")->setValue(64);
    creator.findChild<QSpinBox*>("seFrameHeight")->setValue(48);
    creator.findChild<QComboBox*>("cbFps")->setCurrentText("10");
    QStringList slides;
    for (int i = 0; i < 2; ++i) {
        slides << dir.file(QStringLiteral("slide%1.png").arg(i));
        EXPECT_TRUE(test::patternImage(161, 121, quint32(i + 1)).save(slides.back()));
    }
    // The slides go in through the Insert button, with the open-files dialog answered by script,
    // so they arrive the way a user's choice does.
    dialogs.answerOpenFiles(slides);
    creator.btInsertClick();
    creator.show();
    for (int i = 0; i < 2; ++i) {
        // Making slide i current first is what sends the typed times to that slide, and both
        // slides get the same times.
        creator.SlideViewClick(i);
        // The text is typed into the spin box rather than given with setValue, so the spin box's
        // own parsing under the current locale decides what "2,5" means.
        test::typeInto(creator.findChild<QDoubleSpinBox*>("seDuration"), duration);
        test::typeInto(creator.findChild<QDoubleSpinBox*>("seTransition"), transition);
    }
    const QString target = dir.file("show.avi");
    creator.findChild<QLineEdit*>("edFileName")->setText(target);
    creator.btWriteAviClick();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{});
    // Only the first slide is read back, because the second was given the same times.
    const Slide& first = creator.slides().at(0);
    return {first.SlideDuration, first.SlideTransition, creator.findChild<ThumbnailView*>("SlideView")->caption(0),
            avitest::probeStream(target).value("nb_read_packets").toString()};
}

TEST(AviCreatorDecimalComma, TypedTimesGiveTheSameMovie)
{
    // The reference runs before the German locale is set up, so it gives the point-separated
    // caption and the frame count that every typed form must match.
    const Written reference = writeShow("2.5", "1.5");
    EXPECT_EQ(reference.duration, 2.5);
    EXPECT_EQ(reference.transition, 1.5);
    EXPECT_EQ(reference.caption, "Effect: 1;  Duration: 2.5 sec;  Transition: 1.5 sec");
    ASSERT_FALSE(reference.frames.isEmpty());

    // The locale stays in force until the end of the test; if it cannot be set, the assertion
    // stops here rather than comparing under the wrong locale.
    const test::DecimalCommaLocale german;
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not available";
    // Under German both forms are typed: the comma, and the point that stands for a keypad's
    // decimal key. Each must store 2.5 and 1.5.
    for (const auto& [duration, transition] : {std::pair{"2,5", "1,5"}, {"2.5", "1.5"}}) {
        SCOPED_TRACE(std::string(duration) + " " + transition);
        const Written typed = writeShow(QString::fromLatin1(duration), QString::fromLatin1(transition));
        EXPECT_EQ(typed.duration, 2.5);
        EXPECT_EQ(typed.transition, 1.5);
        // The stored numbers are the same, but the caption follows the locale and shows commas.
        EXPECT_EQ(typed.caption, "Effect: 1;  Duration: 2,5 sec;  Transition: 1,5 sec");
        EXPECT_EQ(typed.frames, reference.frames);
    }
}

} // namespace
