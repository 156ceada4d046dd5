// Stopping the splitter while a run goes (held with Pause, so the moment is
// certain): Escape or "Stop" ends the run and the window stays; closing asks
// "Stop Split?", and Yes ends the run and then the window. A run ended early
// leaves no output.
#include "avi/split_form.h"

#include "scripted_dialogs.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

TEST(SplitFormStop, EscapeStopAndCloseEndTheRunWithoutOutput)
{
    test::ScratchDir sources;
    const QString source = split_fixtures::makePcmSource(sources.file(QStringLiteral("source.avi")));
    ASSERT_FALSE(source.isEmpty());

    struct Case {
        const char* what;
        std::function<void(TSplitForm&, ScriptedDialogs&)> act;
        bool windowStays;
        QStringList confirms;
    };
    // The key goes to the source field, so Escape must work from a child widget too.
    const auto escape = [](TSplitForm& form, ScriptedDialogs&) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.findChild<QLineEdit*>(QStringLiteral("Edit1")), &key);
    };
    const auto stop = [](TSplitForm& form, ScriptedDialogs&) { form.findChild<QPushButton*>(QStringLiteral("btStop"))->click(); };
    // The answer is scripted before Button6 is clicked. On No, the run must still be going, and
    // Stop then ends it so the wait below finishes.
    const auto close = [](bool answer) {
        return [answer](TSplitForm& form, ScriptedDialogs& dialogs) {
            dialogs.answerConfirm(answer);
            form.findChild<QPushButton*>(QStringLiteral("Button6"))->click();
            if (!answer) {
                EXPECT_TRUE(form.running()) << "No: the run goes on";
                form.findChild<QPushButton*>(QStringLiteral("btStop"))->click();
            }
        };
    };
    const Case cases[] = {
        {"Escape", escape, true, {}},
        {"Stop", stop, true, {}},
        {"Close, Yes", close(true), false, {QStringLiteral("Stop Split?")}},
        {"Close, No, then Stop", close(false), true, {QStringLiteral("Stop Split?")}},
    };
    // Each case gets its own folder, dialogs and window, so no case sees another's output or
    // answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir;
        ScriptedDialogs dialogs;
        TSplitForm form(dialogs);
        form.show();
        auto* stopButton = form.findChild<QPushButton*>(QStringLiteral("btStop"));
        ASSERT_NE(stopButton, nullptr);
        // The Stop button shows only while a run goes.
        EXPECT_FALSE(stopButton->isVisible());
        form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(source);
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(dir.file(QStringLiteral("video.avi")));
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(dir.file(QStringLiteral("audio.wav")));
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        // Pause straight after the start holds the run, so the action always meets a live run.
        form.findChild<QPushButton*>(QStringLiteral("Button5"))->click();  // Pause
        ASSERT_TRUE(form.running());
        EXPECT_TRUE(stopButton->isVisible());
        test::saveScreenshot(form, QStringLiteral("split_form_running.png"));

        c.act(form, dialogs);
        // Stop, Escape and Yes may take effect only after the worker ends, hence the wait of up to
        // 60 s.
        EXPECT_TRUE(test::waitUntil([&] { return !form.running(); }, std::chrono::seconds(60)));
        EXPECT_EQ(form.isVisible(), c.windowStays);
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Closed"));
        EXPECT_FALSE(stopButton->isVisible());
        // Hidden files count too: an ended run leaves no partial output.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Only closing asks "Stop Split?"; Escape and Stop end the run without asking.
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), c.confirms);
    }
}
