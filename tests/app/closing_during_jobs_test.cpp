// Closing the main window while one of its jobs runs: the close asks "Stop
// <job>?"; Yes stops the job and the window goes (and its work folder with
// it) only once the job has ended, No lets the job finish. In no case does
// the job touch files outside the work folder, such as the user's own
// pictures in the folder the program was started from.
#include "app/image_editor_wiring.h"
#include "app/main_window.h"
#include "frames/frame_store.h"
#include "frames/image_editor_page.h"
#include "frames/work_bitmap.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ClosingDuringJobs, ClosingTheMainWindowDuringApplyAllAsksAndNeverTouchesTheLaunchFolder)
{
    struct Case {
        const char* what;
        bool throughExitMenu;  // File > Exit, otherwise the window's own close
        bool answer;
    };
    const Case cases[] = {
        {"File > Exit, Yes", true, true},
        {"window close, Yes", false, true},
        {"window close, No", false, false},
    };
    constexpr int kFrames = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir scratch;
        const QString launch = scratch.file(QStringLiteral("launch"));
        ASSERT_TRUE(QDir().mkpath(launch));
        // The user's own pictures, named as frames are.
        QList<QByteArray> userFiles;
        for (int i = 0; i < kFrames; ++i) {
            WriteWorkBitmap(test::patternImage(37, 23, 50 + i), launch + QStringLiteral("/%1.bmp").arg(i));
            userFiles << test::fileContent(launch + QStringLiteral("/%1.bmp").arg(i));
        }
        const test::CurrentFolder current(launch);
        const QString documents = scratch.file(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(documents));

        ScriptedDialogs dialogs;
        SettingsStore store(scratch.file(QStringLiteral("Kelvara 7.7.ini")));
        TForm1 form(dialogs, store, documents);
        ImageEditorPage& page = InstallImageEditor(form);
        form.show();
        for (int i = 0; i < kFrames; ++i)
            form.frameStore().addFrame(test::patternImage(97, 61, i + 1), QStringLiteral("f%1").arg(i));
        const QString workFolder = form.workFolder();
        // The editor opens the newest frame once the queued events have run.
        QCoreApplication::processEvents();
        page.findChild<QComboBox*>(QStringLiteral("cbOption"))->setCurrentText(QStringLiteral("Resize"));
        page.findChild<QSpinBox*>(QStringLiteral("seWidth"))->setValue(194);
        page.findChild<QSpinBox*>(QStringLiteral("seHeight"))->setValue(122);

        // The close comes once the job is under way: when the bar shows the
        // third frame done.
        dialogs.answerConfirm(c.answer);
        bool closeSent = false;
        QObject::connect(form.progressBar(), &QProgressBar::valueChanged, &form, [&](int value) {
            if (value != 3 || closeSent)
                return;
            closeSent = true;
            // With --screenshot DIR: the window with its Stop beside the bar.
            test::saveScreenshot(form, QStringLiteral("main_window_during_apply_all.png"));
            QTimer::singleShot(0, &form, [&] {
                if (c.throughExitMenu)
                    form.findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
                else
                    form.close();
            });
        });
        page.findChild<QPushButton*>(QStringLiteral("btApplyAll"))->click();

        ASSERT_TRUE(closeSent);
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{QStringLiteral("Stop Apply All?")});
        for (int i = 0; i < kFrames; ++i)
            EXPECT_EQ(test::fileContent(launch + QStringLiteral("/%1.bmp").arg(i)), userFiles[i]) << i;
        EXPECT_EQ(QDir(launch).count(), uint(kFrames + 2)) << QDir(launch).entryList().join(u' ').toStdString();
        EXPECT_EQ(form.isVisible(), !c.answer);
        EXPECT_EQ(QFileInfo::exists(workFolder), !c.answer) << "the work folder goes with the window, after the job";
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Information).isEmpty()) << "a close needs no report";
        if (!c.answer) {
            for (int i = 0; i < kFrames; ++i)
                EXPECT_EQ(ReadWorkBitmap(form.frameStore().framePath(i)).size(), QSize(194, 122)) << i;
            form.close();
        }
        EXPECT_EQ(dialogs.unanswered(), 0);
    }
}

// The program ends with its main window: a window of its own left open
// (here one that plays a preview) closes with it, so no process goes on
// with nobody seeing it.
TEST(ClosingDuringJobs, ClosingTheMainWindowClosesItsOtherWindows)
{
    test::ScratchDir scratch;
    ScriptedDialogs dialogs;
    SettingsStore store(scratch.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, scratch.path());
    auto* other = new QWidget(&form, Qt::Window);
    form.show();
    other->show();
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(other->isVisible());
}
