// The journals of temporaries as the next start reads them: a dead process's
// scratch files go, its recordings stay to be offered, a live process's
// journal (locked) is left alone whatever process number it carries, and a
// journal never becomes a way to delete anything but the program's own
// temporaries. A process's own temporaries appear in its journal while they
// exist.
#include "platform/replacing_file.h"
#include "platform/temporary_files.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ASSERT in a void function returns only from this helper; the file is flushed and closed when it
// goes out of scope.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// One journal record adding a temporary: a plus sign, the kind letter ('S' for scratch files, 'R'
// for recordings as these tests use them), the temporary path and the final path, separated by
// single spaces and ended by a newline.
QByteArray added(char kind, const QString& temporary, const QString& final)
{
    return QByteArray("+ ") + kind + ' ' + encoded(temporary) + ' ' + encoded(final) + '\n';
}

// Each test gets a scratch user folder for the files and a separate scratch state folder holding
// the journal folder.
class StaleTemporariesTest : public ::testing::Test {
protected:
    StaleTemporariesTest() { QDir().mkpath(journals); }

    // A file in the user's folder, with some content.
    QString leave(const QString& name)
    {
        const QString path = user.file(name);
        write(path, "content of " + name.toUtf8());
        return path;
    }

    test::ScratchDir user;
    test::ScratchDir state;
    // Declared after state because it is initialized from it; the constructor body then creates
    // the folder.
    QString journals = state.file("kelvara");
};

TEST_F(StaleTemporariesTest, ADeadJournalLosesItsScratchFilesAndKeepsItsRecordings)
{
    // Each scratch name is a hidden temporary made from its final name; the nested one's final
    // file itself has a temporary name.
    const QString picture = leave(".a.bmp.k2x9"), show = leave("~AviTemp_show.avi"), nested = leave(".~AviTemp_show.avi.q1");
    const QString recording = leave(".Capture.avi.7yq");
    const QString unlisted = leave(".b.bmp.zz1");   // listed, then unlisted: published or gone
    // Named after this very process: a number that was reused says nothing.
    const QString journal = journals + QStringLiteral("/%1-x1.journal").arg(QCoreApplication::applicationPid());
    // The journal lists four scratch files and a recording, and one of the scratch files is added
    // and then taken off by a minus record.
    write(journal, added('S', picture, user.file("a.bmp")) + added('S', show, user.file("show.avi"))
                       + added('S', nested, user.file("~AviTemp_show.avi")) + added('R', recording, user.file("Capture.avi"))
                       + added('S', unlisted, user.file("b.bmp")) + "- " + encoded(unlisted) + '\n');

    // No one holds the journal's lock, so it counts as dead. Only the scratch files still listed
    // go, reported in journal order; the unlisted one and the recording stay.
    const QStringList removed = RemoveStaleTemporaries(journals);
    EXPECT_EQ(removed, (QStringList{picture, show, nested}));
    EXPECT_TRUE(QFileInfo::exists(unlisted));
    EXPECT_TRUE(QFileInfo::exists(recording));
    ASSERT_TRUE(QFileInfo::exists(journal)) << "kept for the recording";

    {
        // Offers the recording with its temporary path and the final path it was meant to become.
        LostRecordings lost(journals);
        ASSERT_EQ(lost.recordings().size(), 1u);
        EXPECT_EQ(lost.recordings()[0].temporaryPath, recording);
        EXPECT_EQ(lost.recordings()[0].finalPath, user.file("Capture.avi"));
        // While one start holds the journal, another offers nothing.
        EXPECT_TRUE(LostRecordings(journals).recordings().empty());
    }
    EXPECT_TRUE(QFileInfo::exists(journal)) << "unsettled: offered again next time";
    {
        LostRecordings lost(journals);
        ASSERT_EQ(lost.recordings().size(), 1u);
        QFile::remove(recording);
        // Once the only recording is settled nothing keeps the journal, and it is gone when this
        // scope ends.
        lost.settle(lost.recordings()[0]);
    }
    EXPECT_FALSE(QFileInfo::exists(journal));
}

TEST_F(StaleTemporariesTest, AJournalNamesOnlyTheProgramsOwnTemporariesNextToTheirFinalFile)
{
    test::ScratchDir elsewhere;
    const QString document = leave("letter.odt");
    const QString other = elsewhere.file(".a.bmp.k2");
    write(other, "someone else's");
    const QString folder = leave(".a.bmp.dir");
    QFile::remove(folder);
    QDir().mkpath(folder);
    const QString link = user.file(".a.bmp.link");
    QFile::link(document, link);
    const struct {
        const char* name;
        QString temporary;
        QString final;
        QString survivor;
    } cases[] = {
        {"the final file itself", document, document, document},
        {"a file in another folder", other, user.file("a.bmp"), other},
        {"a name not made from the final name", document, user.file("a.bmp"), document},
        {"a relative path", QStringLiteral("letter.odt"), QStringLiteral("letter.odt.x"), document},
        {"a folder", folder, user.file("a.bmp"), folder},
        {"a symbolic link", link, user.file("a.bmp"), link},
    };
    // Each case is a record that must not delete anything: RemoveStaleTemporaries returns empty
    // and the named file, folder or link still exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same journal name is overwritten each round, so each case is the only record in it.
        write(journals + QStringLiteral("/dead.journal"), added('S', c.temporary, c.final));
        EXPECT_EQ(RemoveStaleTemporaries(journals), QStringList());
        // QFileInfo::exists follows symbolic links, so isSymLink covers the link by itself.
        EXPECT_TRUE(QFileInfo::exists(c.survivor) || QFileInfo(c.survivor).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(document));
    }
}

TEST_F(StaleTemporariesTest, ALockedJournalIsLeftAloneAndATornRecordIsIgnored)
{
    const QString live = leave(".a.bmp.live");
    const QString torn = leave(".b.bmp.torn");
    // The process number in this name cannot belong to a running process, so only the lock decides
    // whether the journal is live.
    const QString journal = journals + QStringLiteral("/999999999-live.journal");
    write(journal, added('S', live, user.file("a.bmp")));
    // An exclusive flock on the journal is what marks its owner as running.
    const int held = ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(RemoveStaleTemporaries(journals), QStringList());
    EXPECT_TRUE(QFileInfo::exists(live));
    ::close(held);   // the process ends: its lock goes with it
    // With the lock released, the same call removes the temporary and deletes the journal itself.
    EXPECT_EQ(RemoveStaleTemporaries(journals), QStringList{live});
    EXPECT_FALSE(QFileInfo::exists(journal));

    // Cut off in the middle of a record, before its line ended.
    write(journal, added('S', torn, user.file("b.bmp")).chopped(1) + "x");
    EXPECT_EQ(RemoveStaleTemporaries(journals), QStringList());
    EXPECT_TRUE(QFileInfo::exists(torn));
}

TEST(TemporaryFileEntry, ATemporaryIsInTheProcesssJournalWhileItExists)
{
    test::ScratchDir dir;
    // Joins every journal of this process, found in the journal folder by the process-number
    // prefix of the file names.
    const auto journalText = [] {
        QByteArray text;
        const QString own = QString::number(QCoreApplication::applicationPid()) + u'-';
        for (const QString& name : QDir(TemporaryJournalFolder()).entryList({own + "*.journal"}, QDir::Files)) {
            QFile file(TemporaryJournalFolder() + u'/' + name);
            if (file.open(QIODevice::ReadOnly))
                text += file.readAll();
        }
        return text;
    };
    QByteArray listedPath;
    {
        ReplacingFile file(dir.file("picture with spaces.bmp"));
        // Listed paths are percent-encoded except for slashes, so the spaces in this name appear
        // as %20 and cannot split the record's fields.
        listedPath = QFile::encodeName(file.path()).toPercentEncoding("/");
        EXPECT_TRUE(journalText().contains("+ S " + listedPath + ' ')) << journalText().toStdString();
        file.write("bytes");
        file.commit();
    }
    EXPECT_FALSE(journalText().contains("+ S " + listedPath)) << "nothing listed: the journal starts over";
    {
        // A recording temporary is listed under kind R rather than S.
        ReplacingFile recording(dir.file("Capture.avi"), TemporaryKind::Recording);
        EXPECT_TRUE(journalText().contains("+ R ")) << journalText().toStdString();
    }
}

// Environment variables through which the parent passes the output folder and the state folder to
// the child process.
constexpr char kChurnFolder[] = "KELVARA_TEST_CHURN_FOLDER";
constexpr char kChurnState[] = "KELVARA_TEST_CHURN_STATE";

// Run in a child process by the test below: threads that write and publish
// files without pause, in a program that ends on the ending signals.
TEST(TemporariesChild, DISABLED_ChurnsUntilSignalled)
{
    const QString folder = qEnvironmentVariable(kChurnFolder);
    ASSERT_FALSE(folder.isEmpty());
    // The child's journals go under the given state folder, which the parent checks afterwards.
    qputenv("XDG_STATE_HOME", qgetenv(kChurnState));
    // Installed before any thread starts making temporaries, so a signal at any later point finds
    // the handlers in place.
    InstallTemporaryRemovalOnSignals();
    const QByteArray bytes(256 * 1024, 'k');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Loops forever, so join never returns and the process ends only by a signal. File
            // names repeat every 8, so each thread publishes at most 8 final files.
            for (int n = 0;; ++n) {
                ReplacingFile file(folder + QStringLiteral("/%1-%2.bin").arg(t).arg(n % 8));
                file.write(bytes);
                // Every third file is destroyed without commit and so abandoned.
                if (n % 3 != 0)   // some abandoned, some published
                    file.commit();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

// Temporaries made and unlisted by several threads at once: whichever
// thread the signal lands in and whatever the others are doing, none is left.
TEST(TemporaryFileEntry, AnEndingSignalAmidManyThreadsLeavesNoTemporary)
{
    // Each ending signal is tried twice, each time with a fresh child and scratch folder.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        test::ScratchDir work;
        const QString folder = work.file("out");
        QDir().mkpath(folder);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChurnFolder, folder);
        environment.insert(kChurnState, work.file("state"));
        // TMPDIR also points into the scratch folder, which keeps the child out of the shared
        // temporary folder.
        environment.insert(QStringLiteral("TMPDIR"), work.path());
        child.setProcessEnvironment(environment);
        // The child reruns this same test binary with only the disabled churn test selected.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=TemporariesChild.*"});
        ASSERT_TRUE(child.waitForStarted());
        // The temporaries are the files whose names start with a dot.
        const auto hidden = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")); };
        // Waits up to 60 seconds until at least 8 published files show that the threads are
        // churning, or until the child has already exited.
        ASSERT_TRUE(test::waitUntil([&] {
            return child.state() != QProcess::Running || QDir(folder).entryList(QDir::Files).size() >= 8;
        }, std::chrono::seconds(60)));
        // If the child ended early, its output is shown to explain why.
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAll().toStdString();
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished());
        // The child must die by the signal itself rather than exit normally, so QProcess reports a
        // crash with the signal number as exit code.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), signal);
        EXPECT_EQ(hidden(), QStringList());
        // The child's journal folder must be empty, so its journals went along with its
        // temporaries.
        EXPECT_EQ(QDir(work.file("state/kelvara")).entryList(QDir::Files), QStringList());
    }
}

} // namespace
