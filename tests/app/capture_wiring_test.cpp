// Capture > "Capture..." opens the live capture window modally, a new one for
// each use; without a device it opens all the same and says so.
#include "app/capture_wiring.h"
#include "app/main_window.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(CaptureWiring, MenuItemOpensAFreshCaptureWindowModally)
{
    qunsetenv("KELVARA_TEST_CAPTURE");
    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store(config.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, documents.path());
    auto* item = form.findChild<QAction*>(QStringLiteral("Capture2"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());

    InstallVideoCapture(form);
    EXPECT_TRUE(item->isEnabled());
    for (int use = 0; use < 2; ++use) {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            auto* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            shown = window->objectName() + u'|' + window->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text()
                    + u'|' + edit->text();
            edit->setText(QStringLiteral("changed.avi"));
            window->close();
        });
        item->trigger();
        EXPECT_EQ(shown, "VideoCapForm|No video capture device found.|Capture.avi");   // a fresh window each time
    }
}
