// SIGINT, SIGTERM and SIGHUP end the desktop program as a close would, with
// no question asked: the running job stops and leaves the files as they were,
// the windows close, the work folder goes, and the program exits with 128 +
// the signal's number.
#include "app/avi_creator_wiring.h"
#include "app/desktop_signals.h"
#include "app/image_editor_wiring.h"
#include "app/main_window.h"
#include "avi/avi_creator.h"
#include "frames/frame_index.h"
#include "frames/frame_store.h"
#include "frames/image_editor_page.h"
#include "frames/work_bitmap.h"
#include "platform/settings/settings_store.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct SignalCase {
    const char* name;
    int signal;
};
constexpr SignalCase kSignalCases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// The program's own reaction, as main() wires it.
struct Program {
    test::ScratchDir scratch;
    ScriptedDialogs scripted;
    SilenceableDialogs dialogs{scripted};
    TerminationSignals terminations;
    SettingsStore store{scratch.file(QStringLiteral("Kelvara 7.7.ini"))};
    std::unique_ptr<TForm1> form;

    Program()
    {
        QDir().mkpath(scratch.file(QStringLiteral("Documents")));
        form = std::make_unique<TForm1>(dialogs, store, scratch.file(QStringLiteral("Documents")));
        QObject::connect(&terminations, &TerminationSignals::arrived, form.get(), [this](int signal) {
            dialogs.silence();
            EndProgramAfterJobs(*form, 128 + signal);
        });
        form->show();
    }
};

} // namespace

// The real program, between jobs: each signal ends it with its status once
// the work folder holds frames, and the folder is gone.
TEST(DesktopSignals, TheProgramEndsWithItsStatusAndRemovesItsWorkFolder)
{
    for (const SignalCase& c : kSignalCases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir home;
        const QString zelt = home.file(QStringLiteral("Documents/zelt/"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.file(QStringLiteral("Documents")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(test::programPath(), {QStringLiteral("--demo-frames"), QStringLiteral("2")});
        ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return ReadFrameIndex(zelt + FrameIndex::fileName()).frames.size() == 2; },
                                    std::chrono::seconds(60)))
            << program.readAll().toStdString();
        ::kill(pid_t(program.processId()), c.signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + c.signal) << program.readAll().toStdString();
        EXPECT_FALSE(QFileInfo::exists(zelt));
    }
}

// During "Apply All" on the main window: no "Stop Apply All?", the loop ends,
// the window closes after it and the work folder goes with it.
TEST(DesktopSignals, ASignalDuringApplyAllStopsItAndClosesWithoutAQuestion)
{
    for (const SignalCase& c : kSignalCases) {
        SCOPED_TRACE(c.name);
        Program p;
        ImageEditorPage& page = InstallImageEditor(*p.form);
        for (int i = 0; i < 6; ++i)
            p.form->frameStore().addFrame(test::patternImage(97, 61, i + 1), QStringLiteral("f%1").arg(i));
        QCoreApplication::processEvents();
        page.findChild<QSpinBox*>(QStringLiteral("seWidth"))->setValue(194);
        const QString workFolder = p.form->workFolder();
        QList<int> shown;  // the bar's values: frames done, then its end and 0
        QObject::connect(p.form->progressBar(), &QProgressBar::valueChanged, p.form.get(), [&](int value) {
            if (value == 2 && !shown.contains(2))
                ::kill(::getpid(), c.signal);
            shown << value;
        });
        page.findChild<QPushButton*>(QStringLiteral("btApplyAll"))->click();

        EXPECT_EQ(p.terminations.received(), c.signal);
        EXPECT_FALSE(shown.contains(5)) << "the loop stopped";
        EXPECT_FALSE(p.form->isVisible());
        EXPECT_FALSE(QFileInfo::exists(workFolder));
        EXPECT_TRUE(p.scripted.texts().isEmpty()) << p.scripted.texts().join(u'|').toStdString();
    }
}

// During "Write AVI" in the AVI Creator, which the main window's command
// holds open: the write is abandoned (the earlier file stays, no temporary is
// left), the creator and then the main window close.
TEST(DesktopSignals, ASignalDuringWriteAviAbandonsTheMovieAndClosesBothWindows)
{
    Program p;
    TfAviCreator& creator = InstallAviCreator(*p.form, p.store);
    const QString folder = p.scratch.file(QStringLiteral("movies"));
    QDir().mkpath(folder);
    QStringList slides;
    for (int i = 0; i < 3; ++i) {
        slides << folder + QStringLiteral("/slide%1.png").arg(i);
        ASSERT_TRUE(test::patternImage(161, 121, quint32(i + 1)).save(slides.back()));
    }
    const QString target = folder + QStringLiteral("/show.avi");
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's earlier file");
    }
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    creator.insertFiles(0, slides);
    creator.findChild<QSpinBox*>(QStringLiteral("seFrameWidth"))->setValue(160);
    creator.findChild<QSpinBox*>(QStringLiteral("seFrameHeight"))->setValue(120);
    creator.findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(target);
    p.scripted.answerConfirm(true);  // replace the earlier file
    bool sent = false;
    QObject::connect(creator.findChild<QProgressBar*>(QStringLiteral("ProgressBar1")), &QProgressBar::valueChanged,
                     &creator, [&](int value) {
                         if (value >= 2 && !sent) {
                             sent = true;
                             ::kill(::getpid(), SIGTERM);
                         }
                     });
    QTimer::singleShot(0, &creator, [&] {
        creator.ControlTimerTimer();
        creator.findChild<QPushButton*>(QStringLiteral("btWriteAvi"))->click();
    });
    p.form->findChild<QAction*>(QStringLiteral("CreateAVI1"))->trigger();  // runs the creator until it closes

    EXPECT_TRUE(sent);
    EXPECT_FALSE(creator.isVisible());
    EXPECT_FALSE(p.form->isVisible());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("the user's earlier file"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    EXPECT_EQ(p.scripted.texts(ScriptedDialogs::Kind::Confirm).size(), 1) << "only the replace question, before";
}
