// The video window on a German desktop: the step and the sampling interval
// are typed with a decimal comma (or a keypad's point), and a range capture
// samples exactly the positions it would with "0.5" on any other desktop.
#include "../platform/media/media_fixtures.h"
#include "platform/settings/app_settings.h"
#include "recording_doubles.h"
#include "test_support.h"
#include "typing.h"
#include "video/video_view.h"
#include "video/video_window.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each pass of the loop builds its own settings, sink, dialogs and window, so the comma run and
// the point run share no state. The ASSERT on the locale ends the test when de_DE.UTF-8 cannot be
// set.
TEST(VideoWindowDecimalComma, TypedStepAndIntervalKeepTheirFraction)
{
    test::ScratchDir dir;
    const QString clip = fixtures::makeIndexedClip(dir.file("CLIP.AVI"), fixtures::clipKinds().front());
    const test::DecimalCommaLocale german;
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not available";
    // Both spellings must give the same interval of 0.5 s.
    for (const char* typed : {"0,5", "0.5"}) {
        SCOPED_TRACE(typed);
        AppSettings settings;
        RecordingSink sink;
        RecordingDialogs dialogs;
        Tform_video window(sink, settings, dialogs);
        window.show();
        QSignalSpy frames(&window.engine(), &MediaEngine::newFrame);
        window.setSourceFile(clip);
        window.requestOpen();
        window.Open();
        // Waits at most 5 s for the first decoded frame, so the controls have a picture before
        // anything is typed.
        ASSERT_TRUE(frames.wait(5000));
        const auto field = [&](const char* name) { return window.findChild<QLineEdit*>(QLatin1String(name)); };
        const auto click = [&](const char* name) { window.findChild<QAbstractButton*>(QLatin1String(name))->click(); };

        auto* sampling = window.findChild<QDoubleSpinBox*>("VSamplingValueTime");
        test::typeInto(sampling, QString::fromLatin1(typed));
        EXPECT_EQ(settings.rateTime, 0.5);
        EXPECT_EQ(sampling->text().toStdString(), "0,5");   // the point typed shows as a comma
        field("VEdit7")->setText("1");
        field("VEdit10")->setText("3");
        click("VbtCaptureRange");
        std::vector<int> sampled;
        for (const AddedFrame& frame : sink.frames)
            sampled.push_back(fixtures::frameIndexOf(frame.picture));
        // Sampling from 1 s to 3 s every 0.5 s at 25 frames per second gives 25, 37.5, 50, 62.5
        // and 75. Each half frame falls to the frame already showing, which gives 37 and 62.
        EXPECT_EQ(sampled, (std::vector<int>{25, 37, 50, 62, 75}));
        ASSERT_EQ(sink.frames.size(), 5u);
        EXPECT_EQ(sink.frames[1].caption, "CLIP.AVI_00-00-01-50");

        field("VEdit2")->setText("0");
        field("VEdit4")->setText("0");
        field("VEdit5")->setText("7");
        click("VGotoButton");
        // Turning '5' into '6' makes the step "0,6" or "0.6".
        test::typeInto(window.findChild<QDoubleSpinBox*>("VStepValueTime"),
                       QString::fromLatin1(typed).replace(QLatin1Char('5'), QLatin1Char('6')));
        click("VStepPButton");
        // After Goto 7 s, one step of 0.6 s lands on 7.6 s, which is 76,000,000 units of 100 ns.
        EXPECT_EQ(window.engine().currentPosition(), 76'000'000);
        // Neither spelling may raise a dialog; on failure, the texts shown are joined into the
        // message.
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
    }
}

} // namespace
