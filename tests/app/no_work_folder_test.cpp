// Without a work folder (here the documents folder is a file), the commands
// that would write work files are refused with the folder and the cause,
// and nothing is written in the folder the program was started from.
#include "app/gif_animator_wiring.h"
#include "app/main_window.h"
#include "frames/frame_store.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "platform/error.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QDir>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(NoWorkFolder, GifCommandsAreRefusedWithTheReasonAndWriteNothingInTheLaunchFolder)
{
    test::ScratchDir scratch;
    const QString gif = scratch.file(QStringLiteral("clip.gif"));
    // ffmpeg writes a three-frame 97 x 61 test GIF, the file Open GIF is given below.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=97x61:rate=5"), QStringLiteral("-frames:v"),
                                 QStringLiteral("3"), gif}));
    // The documents path is a plain file, so the window cannot create its work folder.
    const QString documents = scratch.file(QStringLiteral("Documents"));
    QFile blocker(documents);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString launch = scratch.file(QStringLiteral("launch"));
    ASSERT_TRUE(QDir().mkpath(launch));
    // The current folder is the empty launch folder while this object lives, so any work file
    // written with a relative path would show up in it.
    const test::CurrentFolder current(launch);

    ScriptedDialogs dialogs;
    SettingsStore store(scratch.file(QStringLiteral("Kelvara 7.7.ini")));
    TForm1 form(dialogs, store, documents);
    GifAnimatorPage& page = InstallGifAnimator(form);
    const QString reason = QStringLiteral("Cannot create temporary directory ") + documents
        + QStringLiteral("/zelt: Not a directory");
    // The reason is reported once at start-up, and each refused command below must repeat the same
    // text.
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{reason});

    struct Command {
        const char* button;
        const char* what;
    };
    // Two GIF page buttons, named by object name, that would each write a work file.
    const Command commands[] = {{"SpeedButton20", "Adds the empty image"}, {"SpeedButton8", "Open GIF"}};
    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        // Cleared before each command, so only that command's error is counted; the scripted file
        // answers the Open GIF prompt.
        dialogs.clear();
        dialogs.answerOpenFile(gif);
        // A tick first, so the buttons' enabled state is current before the click.
        form.ControlTimerTimer();
        auto* button = page.findChild<QToolButton*>(QLatin1String(command.button));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{reason});
        // The refused command adds nothing to the project and writes nothing in the launch folder.
        EXPECT_EQ(page.project().count(), 0);
        EXPECT_EQ(QDir(launch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    // The frame store refuses as well, and still nothing appears in the launch folder.
    EXPECT_THROW(form.frameStore().addFrame(test::patternImage(31, 17), QStringLiteral("x")), KelvaraError);
    EXPECT_EQ(QDir(launch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
