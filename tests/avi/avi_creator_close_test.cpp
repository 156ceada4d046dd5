// "Write AVI" while the user closes the AVI Creator or presses Escape: the
// close asks "Stop Write AVI?"; Yes abandons the movie (an earlier file at
// the name stays as it was, no temporary is left) and the window closes once
// the write has ended; No lets it finish. Escape is the Stop button: the
// movie is finished with the frames written so far, and the window says so.
#include "avi/avi_creator.h"
#include "avi_writer_probe.h"
#include "platform/settings/settings_store.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QKeyEvent>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

enum class Act { CloseYes, CloseNo, Escape };

struct Outcome {
    bool windowOpen = false;
    QString packets;  // of the file at the target; empty when no movie
    QByteArray earlier;  // the target's bytes when it is not a movie
    QStringList before;  // the folder's files before the write
    QStringList folder;  // and after
    QStringList confirms;
    QStringList informations;
};

Outcome writeAndAct(Act act)
{
    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    SettingsStore store(dir.file(QStringLiteral("settings.ini")));
    TfAviCreator creator(dialogs, store, [] { return SlideDefaults{1, 2, 1}; }, nullptr);
    QStringList slides;
    for (int i = 0; i < 2; ++i) {
        slides << dir.file(QStringLiteral("slide%1.png").arg(i));
        EXPECT_TRUE(test::patternImage(161, 121, quint32(i + 1)).save(slides.back()));
    }
    creator.insertFiles(0, slides);
    creator.findChild<QSpinBox*>(QStringLiteral("seFrameWidth"))->setValue(160);
    creator.findChild<QSpinBox*>(QStringLiteral("seFrameHeight"))->setValue(120);
    creator.findChild<QComboBox*>(QStringLiteral("cbFps"))->setCurrentText(QStringLiteral("10"));
    const QString target = dir.file(QStringLiteral("show.avi"));
    {
        QFile earlier(target);
        EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's earlier file");
    }
    creator.findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(target);
    dialogs.answerConfirm(true);  // replace the earlier file
    if (act != Act::Escape)
        dialogs.answerConfirm(act == Act::CloseYes);

    // Once two frames are in, the user acts, through the event loop the
    // write lets run.
    bool acted = false;
    QObject::connect(creator.findChild<QProgressBar*>(QStringLiteral("ProgressBar1")), &QProgressBar::valueChanged,
                     &creator, [&](int value) {
                         if (value < 2 || acted)
                             return;
                         acted = true;
                         QTimer::singleShot(0, &creator, [&] {
                             if (act == Act::Escape) {
                                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                 QApplication::sendEvent(creator.findChild<QLineEdit*>(QStringLiteral("edFileName")), &escape);
                             } else
                                 creator.close();
                         });
                     });
    Outcome outcome;
    outcome.before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QTimer::singleShot(0, &creator, [&] {
        creator.ControlTimerTimer();
        creator.findChild<QPushButton*>(QStringLiteral("btWriteAvi"))->click();
        outcome.windowOpen = creator.isVisible();
        creator.reject();  // ends exec when the window is still open
    });
    creator.exec();
    EXPECT_TRUE(acted);
    outcome.packets = avitest::probeStream(target).value(QStringLiteral("nb_read_packets")).toString();
    QFile written(target);
    if (outcome.packets.isEmpty() && written.open(QIODevice::ReadOnly))
        outcome.earlier = written.readAll();
    outcome.folder = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    outcome.confirms = dialogs.texts(ScriptedDialogs::Kind::Confirm);
    outcome.informations = dialogs.texts(ScriptedDialogs::Kind::Information);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList());
    return outcome;
}

} // namespace

TEST(AviCreatorClose, ClosingDuringWriteAviAsksAndNeverLetsTheWriteGoOnUnseen)
{

    const Outcome yes = writeAndAct(Act::CloseYes);
    EXPECT_EQ(yes.confirms.size(), 2);
    EXPECT_EQ(yes.confirms.value(1), QStringLiteral("Stop Write AVI?"));
    EXPECT_FALSE(yes.windowOpen) << "closed once the write had ended";
    EXPECT_EQ(yes.packets, QString()) << "no movie";
    EXPECT_EQ(yes.earlier, QByteArray("the user's earlier file"));
    EXPECT_EQ(yes.folder, yes.before) << "no temporary left";
    EXPECT_EQ(yes.informations, QStringList());

    const Outcome no = writeAndAct(Act::CloseNo);
    EXPECT_EQ(no.confirms.value(1), QStringLiteral("Stop Write AVI?"));
    EXPECT_TRUE(no.windowOpen);
    EXPECT_EQ(no.packets, QStringLiteral("42")) << "the whole movie";
    EXPECT_EQ(no.folder, no.before);

    const Outcome escape = writeAndAct(Act::Escape);
    EXPECT_EQ(escape.confirms.size(), 1) << escape.confirms.join(u'|').toStdString();
    EXPECT_TRUE(escape.windowOpen) << "Escape stops the write, not the window";
    ASSERT_FALSE(escape.packets.isEmpty());
    EXPECT_LT(escape.packets.toInt(), 42);
    EXPECT_EQ(escape.informations.size(), 1);
    EXPECT_TRUE(escape.informations.value(0).startsWith(QStringLiteral("Stopped: ") + escape.packets + " frames"))
        << escape.informations.value(0).toStdString();
    EXPECT_EQ(escape.folder, escape.before);
}

// A name typed without its folder would land wherever the program was
// started: refused, and nothing is written.
TEST(AviCreatorClose, ANameWithoutItsFolderIsRefused)
{
    test::ScratchDir dir;
    const test::CurrentFolder launchFolder(dir.path());
    ScriptedDialogs dialogs;
    SettingsStore store(dir.file(QStringLiteral("settings.ini")));
    TfAviCreator creator(dialogs, store, [] { return SlideDefaults{1, 2, 1}; }, nullptr);
    QStringList slides;
    for (int i = 0; i < 2; ++i) {
        slides << dir.file(QStringLiteral("slide%1.png").arg(i));
        ASSERT_TRUE(test::patternImage(161, 121, quint32(i + 1)).save(slides.back()));
    }
    creator.insertFiles(0, slides);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    creator.findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(QStringLiteral("show.avi"));
    creator.btWriteAviClick();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{QStringLiteral("show.avi: not an absolute path")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
}
