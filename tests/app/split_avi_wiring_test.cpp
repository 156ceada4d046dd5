// Tools > "Split AVI file into audio and video files" opens the splitter
// window modally, a new one for each use.
#include "app/main_window.h"
#include "app/split_avi_wiring.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SplitAviWiring, MenuItemOpensTheSplitterModally)
{
    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store(config.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, documents.path());
    auto* item = form.findChild<QAction*>(QStringLiteral("SplitAVI1"));
    ASSERT_NE(item, nullptr);
    // The Split AVI item stays disabled until InstallAviSplitter hooks the splitter into the main
    // window.
    EXPECT_FALSE(item->isEnabled());

    InstallAviSplitter(form);
    EXPECT_TRUE(item->isEnabled());
    for (int use = 0; use < 2; ++use) {
        QString shown;
        // The zero-delay timer fires inside the modal loop that trigger() starts, so
        // activeModalWidget() is the splitter. It records the window's name and Label4's text,
        // then changes the label before closing. On the second use, "Closed" rather than "changed"
        // shows that a new window was built.
        QTimer::singleShot(0, [&shown] {
            auto* splitter = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(splitter, nullptr);
            shown = splitter->objectName() + u'|' + splitter->findChild<QLabel*>(QStringLiteral("Label4"))->text();
            splitter->findChild<QLabel*>(QStringLiteral("Label4"))->setText(QStringLiteral("changed"));
            splitter->close();
        });
        item->trigger();
        EXPECT_EQ(shown, "SplitForm|Closed");   // a fresh window each time
    }
    // Neither splitter stays behind as a child of the main window after it is closed.
    EXPECT_EQ(form.findChildren<QDialog*>(QStringLiteral("SplitForm")).size(), 0);
}
