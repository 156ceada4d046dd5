// Capture > "Motion Detector" opens the detector window modally, a new one for
// each use, and it opens even when there is no camera.
#include "app/main_window.h"
#include "app/motion_wiring.h"
#include "platform/media/capture/live_capture.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MotionWiring, MenuItemOpensTheDetectorModallyEvenWithoutACamera)
{
    qputenv(kTestCaptureVariable, "none");   // names no input: no device at all
    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store(config.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, documents.path());
    auto* item = form.findChild<QAction*>(QStringLiteral("MotionDetector1"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());

    InstallMotionDetector(form);
    EXPECT_TRUE(item->isEnabled());
    for (int use = 0; use < 2; ++use) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* detector = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(detector, nullptr);
            auto* mode = detector->findChild<QLabel*>(QStringLiteral("ModeLabel"));
            shown = detector->objectName() + u'|' + mode->text();
            mode->setText(QStringLiteral("changed"));
            detector->close();
        });
        item->trigger();
        EXPECT_EQ(shown, "MotionDetForm|No video input found");   // a fresh window each time
    }
    EXPECT_EQ(form.findChildren<QDialog*>(QStringLiteral("MotionDetForm")).size(), 0);
    qunsetenv(kTestCaptureVariable);
}
