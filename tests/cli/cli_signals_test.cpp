// kelvara-cli stopped by Ctrl-C, a closed terminal or a kill in the middle of
// real work: every temporary goes, the file that was at the output's name is
// left as it was, and the process ends by the signal itself (the shell sees
// 128 + the signal). A run killed outright (SIGKILL) leaves its temporaries;
// the next run removes them, but never those of a run still alive.
#include "platform/temporary_files.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A kelvara-cli run started as a shell starts it: the ending signals at
// their default action and unblocked, output to a log file.
class CliRun {
public:
    CliRun(const QStringList& arguments, const QString& log)
    {
        const QByteArray program = QFile::encodeName(test::cliPath());
        std::vector<QByteArray> words{program};
        for (const QString& argument : arguments)
            words.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray logName = QFile::encodeName(log);
        posix_spawn_file_actions_addopen(&actions, 1, logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t ending, none;
        sigemptyset(&ending);
        sigemptyset(&none);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, signal);
        posix_spawnattr_setsigdefault(&attributes, &ending);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, program.constData(), &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    ~CliRun()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }

    CliRun(const CliRun&) = delete;
    CliRun& operator=(const CliRun&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int signal) const { ::kill(pid_, signal); }

    bool running()
    {
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return !status_;
    }

    // The wait status once the process has ended.
    int wait()
    {
        int status = 0;
        while (!status_)
            if (::waitpid(pid_, &status, 0) == pid_)
                status_ = status;
        return *status_;
    }

    // Polls until `moment` holds while the run goes on, then stops the process
    // (SIGSTOP) and makes sure the moment still holds, so a signal sent now
    // finds it. False when the run ended first.
    bool holdAt(const std::function<bool()>& moment)
    {
        while (running()) {
            if (moment() && stopped()) {
                if (moment())
                    return true;
                signal(SIGCONT);
            }
            ::usleep(500);
        }
        return false;
    }

private:
    bool stopped()
    {
        signal(SIGSTOP);
        int status = 0;
        if (::waitpid(pid_, &status, WUNTRACED) != pid_)
            return false;
        if (WIFSTOPPED(status))
            return true;
        status_ = status;
        return false;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What the program writes before it renames: hidden names and the AVI
// Creator's "~AviTemp_" file.
QStringList temporariesIn(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(u'.') || name.startsWith(QLatin1String("~AviTemp_")))
            found << name;
    return found;
}

qint64 largestTemporary(const QString& folder)
{
    qint64 largest = -1;
    for (const QString& name : temporariesIn(folder))
        largest = std::max(largest, QFileInfo(folder + u'/' + name).size());
    return largest;
}

// The journals left in the state folder (the test program itself makes no temporary).
QStringList journals()
{
    return QDir(TemporaryJournalFolder()).entryList(QDir::Files | QDir::Hidden);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Inputs made once for every case, big enough that each run takes a while:
// 6 s of 962 x 542 uncompressed video with sound (about 235 MB to split or
// grab from) and two 1283 x 721 pictures.
class Inputs {
public:
    static const Inputs& get()
    {
        static const Inputs made;
        return made;
    }
    QString file(const QString& name) const { return dir_.file(name); }
    QStringList slides(int count) const
    {
        QStringList list;
        for (int n = 0; n < count; ++n)
            list << file(QStringLiteral("slide%1.png").arg(n % 2 + 1));
        return list;
    }

private:
    Inputs()
    {
        test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=962x542:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100", "-t", "6", "-c:v", "rawvideo", "-pix_fmt", "bgr24",
                         "-c:a", "pcm_s16le", file("movie.avi")});
        test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1283x721", "-frames:v", "2", file("slide%d.png")});
    }
    test::ScratchDir dir_;
};

// One subcommand at work in a folder: its arguments, the old file at its
// output's name (in the folder), and a moment well into the run.
struct Job {
    const char* name;
    std::function<QStringList(const QString& folder)> arguments;
    const char* output;
    std::function<bool(const QString& folder)> later;
};

QString in(const QString& folder, const char* name) { return folder + u'/' + QLatin1String(name); }

const Job kJobs[] = {
    {"split-avi",
     [](const QString& folder) {
         return QStringList{"split-avi", Inputs::get().file("movie.avi"), "--video", in(folder, "v.avi"), "--audio",
                            in(folder, "a.wav"), "--overwrite", "--quiet"};
     },
     "v.avi", [](const QString& folder) { return largestTemporary(folder) > 80'000'000; }},
    {"avi",
     [](const QString& folder) {
         return QStringList{"avi"} + Inputs::get().slides(20)
             + QStringList{"--out", in(folder, "show.avi"), "--size", "962x542", "--fps", "25", "--codec", "MJPG",
                           "--effect", "random", "--duration", "1", "--transition", "0.5", "--overwrite", "--quiet"};
     },
     "show.avi", [](const QString& folder) { return largestTemporary(folder) > 8'000'000; }},
    {"gif",
     [](const QString& folder) {
         return QStringList{"gif"} + Inputs::get().slides(20)
             + QStringList{"--out", in(folder, "show.gif"), "--overwrite", "--quiet"};
     },
     "show.gif", [](const QString& folder) { return largestTemporary(folder) > 400'000; }},
    {"grab",
     [](const QString& folder) {
         return QStringList{"grab", Inputs::get().file("movie.avi"), "--out-dir", folder, "--in", "0", "--out", "5.9",
                            "--every", "0.04", "--overwrite", "--quiet"};
     },
     "movie_avi_00-00-05-00.bmp",
     [](const QString& folder) { return QDir(folder).entryList({"movie_avi_*.bmp"}, QDir::Files).size() > 40; }},
};

const Job& job(const char* name)
{
    for (const Job& candidate : kJobs)
        if (qstrcmp(candidate.name, name) == 0)
            return candidate;
    return kJobs[0];
}

bool aTemporaryExists(const QString& folder) { return !temporariesIn(folder).isEmpty(); }

// An old file at the output's name, which only a finished run may replace:
// a few bytes of a real header, then a marker.
QByteArray leaveOldFile(const QString& path)
{
    const QByteArray bytes = QByteArray("RIFF\x10\0\0\0AVI old output of ", 24) + path.toUtf8();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return bytes;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "SIGKILL";
    }
}

struct Moment {
    const char* name;
    bool later;
};

} // namespace

TEST(CliSignals, EndingSignalsRemoveEveryTemporaryKeepTheOldFileAndEndTheProcessByTheSignal)
{
    const Moment moments[] = {{"as soon as a temporary exists", false}, {"well into the run", true}};
    for (const Job& job : kJobs)
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            for (const Moment& moment : moments) {
                SCOPED_TRACE(std::string(job.name) + ", " + signalName(signal) + ", " + moment.name);
                test::ScratchDir work;
                const QString output = in(work.path(), job.output);
                const QByteArray old = leaveOldFile(output);
                CliRun run(job.arguments(work.path()), in(work.path(), "log"));
                ASSERT_TRUE(run.started());
                const QString folder = work.path();
                ASSERT_TRUE(run.holdAt([&] {
                    return aTemporaryExists(folder) && (!moment.later || job.later(folder));
                })) << "the run ended first: " << readAll(in(folder, "log")).toStdString();

                run.signal(signal);
                run.signal(SIGCONT);
                const int status = run.wait();
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                    << "wait status " << status << ": " << readAll(in(folder, "log")).toStdString();
                EXPECT_EQ(temporariesIn(folder), QStringList());
                EXPECT_EQ(readAll(output), old);
                EXPECT_EQ(journals(), QStringList());
            }
}

TEST(CliSignals, TheNextRunRemovesTheTemporariesOfAKilledRunAndLeavesTheOldFile)
{
    // The split has a program of its own, and the desktop program clears up
    // as well: each of them at start.
    const struct {
        const char* job;
        QString program;
        QStringList next;
    } cases[] = {
        {"split-avi", test::cliPath(), {"help", "gif"}},
        {"avi", test::cliPath(), {"split-avi", "--help"}},
        {"gif", test::programPath(), {"--screenshot", "SHOT"}},
        {"grab", test::cliPath(), {"help", "grab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const Job& killed = job(c.job);
        test::ScratchDir work;
        const QString folder = work.path();
        const QString output = in(folder, killed.output);
        const QByteArray old = leaveOldFile(output);
        {
            CliRun run(killed.arguments(folder), in(folder, "log"));
            ASSERT_TRUE(run.holdAt([&] { return aTemporaryExists(folder); }));
            run.signal(SIGKILL);
            const int status = run.wait();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        ASSERT_NE(temporariesIn(folder), QStringList()) << "a kill leaves them: nothing to clear";
        ASSERT_NE(journals(), QStringList());

        const QStringList next = QStringList(c.next).replaceInStrings("SHOT", in(folder, "shot.png"));
        const test::ToolResult started = test::runTool(c.program, next);
        EXPECT_EQ(started.exitCode, 0) << started.output.toStdString();
        EXPECT_EQ(temporariesIn(folder), QStringList());
        EXPECT_EQ(readAll(output), old);
        EXPECT_EQ(journals(), QStringList());
    }
}

TEST(CliSignals, ARunThatIsStillAliveKeepsItsTemporariesWhenAnotherStarts)
{
    const Job& split = job("split-avi");
    test::ScratchDir work;
    const QString folder = work.path();
    CliRun run(split.arguments(folder), in(folder, "log"));
    // Stopped, not dead: its journal stays locked.
    ASSERT_TRUE(run.holdAt([&] { return aTemporaryExists(folder); }));
    const QStringList left = temporariesIn(folder);

    const test::ToolResult other = test::runTool(test::cliPath(), {"help", "gif"});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(temporariesIn(folder), left);

    run.signal(SIGCONT);
    const int status = run.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(in(folder, "log")).toStdString();
    EXPECT_EQ(temporariesIn(folder), QStringList());
    EXPECT_TRUE(QFileInfo(in(folder, "v.avi")).size() > 200'000'000);
    EXPECT_EQ(journals(), QStringList());
}
