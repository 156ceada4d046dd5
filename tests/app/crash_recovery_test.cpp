// Captured frames outlive a program that dies: the next start finds the
// folder the dead program left locked and offers its frames back, in order
// and with their captions; a damaged folder gives back what it can.
#include "app/debug_hooks.h"
#include "app/main_window.h"
#include "frames/frame_index.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/work_bitmap.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class CrashRecoveryTest : public ::testing::Test {
protected:
    CrashRecoveryTest() : documents(home.file(QStringLiteral("Documents")))
    {
        QDir().mkpath(documents);
    }

    TForm1& start()
    {
        store = std::make_unique<SettingsStore>(home.file(QStringLiteral("settings.ini")));
        form = std::make_unique<TForm1>(dialogs, *store, documents);
        return *form;
    }

    QString zelt() const { return documents + QStringLiteral("/zelt/"); }

    // A lock as a program leaves it when it is killed: the file is there,
    // naming a process that no longer runs.
    void leaveDeadLock()
    {
        const QString path = zelt() + QStringLiteral(".kelvara.lock");
        QByteArray content;
        {
            QLockFile live(path);
            ASSERT_TRUE(live.tryLock(0));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            content = file.readAll();
        }
        // Above the kernel's largest process number, so never running.
        content = "999999999" + content.mid(content.indexOf('\n'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Frames 0..count-1 as a dead program left them, with their list.
    void leaveFrames(int count)
    {
        QDir().mkpath(zelt());
        FrameIndex index;
        index.setPath(zelt() + FrameIndex::fileName());
        for (int i = 0; i < count; ++i) {
            WriteWorkBitmap(test::patternImage(64, 48, i + 1), zelt() + QStringLiteral("%1.bmp").arg(i));
            index.appendAdded(i, QStringLiteral("shot %1").arg(i));
        }
        leaveDeadLock();
    }

    test::ScratchDir home;
    QString documents;
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<TForm1> form;
};

TEST_F(CrashRecoveryTest, FramesOfAKilledProgramAreRestoredInOrderWithCaptionsAndPixels)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(test::programPath(), {QStringLiteral("--demo-frames"), QStringLiteral("3")});
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
    // The third frame is in once its line is in the list on disk.
    const QString index = zelt() + FrameIndex::fileName();
    ASSERT_TRUE(test::waitUntil([&] { return ReadFrameIndex(index).frames.size() == 3; }, std::chrono::seconds(60)))
        << program.readAll().toStdString();
    ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished());
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit);

    dialogs.answerConfirm(true);
    FrameStore& frames = start().frameStore();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
        "Kelvara did not close properly last time and left 3 captured frames.\nDo you want to restore them?")});
    ASSERT_EQ(frames.count(), 3);
    const ThumbnailView& view = *form->frameStorePanel().view();
    ASSERT_EQ(view.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames.captions().at(i), DemoCaption(i));
        EXPECT_EQ(view.caption(i), DemoCaption(i));
        EXPECT_EQ(test::imageDifference(DemoFrame(i), frames.framePicture(i)), QString());
        EXPECT_FALSE(view.thumbnail(i).isNull());
    }

    // The run goes on from there: new numbers follow, and the folder is this
    // run's own, deleted at close as usual.
    frames.addFrame(test::patternImage(32, 32), QStringLiteral("new"));
    EXPECT_EQ(frames.fileNumbers(), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(ReadFrameIndex(index).frames.size(), 4u);
    form->close();
    EXPECT_FALSE(QFileInfo::exists(zelt()));
}

TEST_F(CrashRecoveryTest, DecliningDeletesTheLeftFramesAndStartsEmpty)
{
    leaveFrames(2);
    QFile::copy(zelt() + QStringLiteral("0.bmp"), zelt() + QStringLiteral("g0.bmp"));
    dialogs.answerConfirm(false);
    FrameStore& frames = start().frameStore();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(entries(zelt()), QStringList{QStringLiteral(".kelvara.lock")});
    frames.addFrame(test::patternImage(8, 8), QStringLiteral("fresh"));
    EXPECT_EQ(frames.fileNumbers(), QStringList{QStringLiteral("0")});
}

TEST_F(CrashRecoveryTest, AFolderLeftByACleanEndIsNotOffered)
{
    {
        start();
        form->frameStore().addFrame(test::patternImage(8, 8), QStringLiteral("a"));
        form->close();
        form.reset();
    }
    // Files without a lock: the program that made them ended and let go.
    QDir().mkpath(zelt());
    WriteWorkBitmap(test::patternImage(8, 8), zelt() + QStringLiteral("0.bmp"));
    start();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(form->frameStore().count(), 0);
}

// A program that dies before capturing anything leaves its lock and perhaps
// the frames of a GIF project or a list that was never written to: there is
// nothing to offer and nothing lost, so the next start says nothing.
TEST_F(CrashRecoveryTest, AKilledProgramThatCapturedNothingIsNotMentioned)
{
    const std::pair<const char*, std::function<void(const QString&)>> leftovers[] = {
        {"only the lock", [](const QString&) {}},
        {"GIF frames", [](const QString& z) { WriteWorkBitmap(test::patternImage(33, 17), z + QStringLiteral("g0.bmp")); }},
        {"an empty list", [](const QString& z) { QFile(z + FrameIndex::fileName()).open(QIODevice::WriteOnly); }},
    };
    for (const auto& [what, leave] : leftovers) {
        SCOPED_TRACE(what);
        leaveFrames(0);
        leave(zelt());
        dialogs.clear();
        start();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(entries(zelt()), QStringList{QStringLiteral(".kelvara.lock")}) << "the leftovers are cleared";
        form->close();
        form.reset();
    }
}

struct DamageCase {
    const char* name;
    std::function<void(const QString& zelt)> damage;
    QStringList restoredCaptions;
    QStringList problems;  // parts of the warning, in order
};

TEST_F(CrashRecoveryTest, ADamagedFolderGivesBackWhatItCanAndSaysWhatWasLost)
{
    const auto truncate = [](const QString& path, qint64 size) { QFile(path).resize(size); };
    const auto writeIndex = [](const QString& zelt, const QByteArray& bytes) {
        QFile file(zelt + FrameIndex::fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const DamageCase cases[] = {
        {"truncated frame",
         [&](const QString& z) { truncate(z + QStringLiteral("1.bmp"), 500); },
         {"shot 0", "shot 2"},
         {"1.bmp: the file is truncated"}},
        {"header only",
         [&](const QString& z) { truncate(z + QStringLiteral("2.bmp"), 20); },
         {"shot 0", "shot 1"},
         {"2.bmp: not a readable picture"}},
        {"missing frame file",
         [&](const QString& z) { QFile::remove(z + QStringLiteral("0.bmp")); },
         {"shot 1", "shot 2"},
         {"0.bmp: the file is missing"}},
        {"missing list",
         [&](const QString& z) { QFile::remove(z + FrameIndex::fileName()); },
         {"0", "1", "2"},
         {".kelvara.frames: the list of frames is missing"}},
        {"foreign list",
         [&](const QString& z) { writeIndex(z, QByteArray("\x89PNG\r\n garbage", 14)); },
         {"0", "1", "2"},
         {".kelvara.frames: not a list of frames"}},
        {"damaged lines and a last line cut short",
         [&](const QString& z) {
             writeIndex(z, "kelvara-frames 1\n+2 third\n+x bad\n-7\n+0 first\\\n+1 sec");
         },
         {"third"},
         {".kelvara.frames: 3 damaged line(s) skipped"}},
        {"nothing usable",
         [&](const QString& z) {
             for (int i = 0; i < 3; ++i)
                 truncate(z + QStringLiteral("%1.bmp").arg(i), 100);
         },
         {},
         {"The captured frames left when Kelvara last ended could not be restored:", "0.bmp", "1.bmp", "2.bmp"}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        leaveFrames(3);
        c.damage(zelt());
        dialogs.clear();
        if (!c.restoredCaptions.isEmpty())
            dialogs.answerConfirm(true);
        start();
        EXPECT_EQ(form->frameStore().captions(), c.restoredCaptions);
        const QStringList warnings = dialogs.texts(ScriptedDialogs::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1) << dialogs.texts().join(u'|').toStdString();
        qsizetype at = 0;
        for (const QString& part : c.problems) {
            at = warnings.front().indexOf(part, at);
            EXPECT_GE(at, 0) << part.toStdString() << " in " << warnings.front().toStdString();
        }
        // Every restored frame opens; nothing else of the dead run is left.
        for (int i = 0; i < form->frameStore().count(); ++i)
            EXPECT_FALSE(form->frameStore().framePicture(i).isNull()) << i;
        EXPECT_EQ(entries(zelt()).size(), form->frameStore().count() + 2 - (c.restoredCaptions.isEmpty() ? 1 : 0))
            << entries(zelt()).join(u',').toStdString();
        form->close();
        form.reset();
        EXPECT_EQ(dialogs.unanswered(), 0);
    }
}

} // namespace
