// Every writer of the program, made to fail at its file-system calls in turn
// (a write, an fsync, a rename or a close of a file in its output folder)
// through the preloaded fault seam. Whatever fails, the user gets one message
// naming the file and the cause, each file in the folder is either the one
// that was there before, untouched, or a complete new one, and nothing else
// is left behind (no temporary file, no half-written output).
//
// Each writer runs as a child, with the seam armed by its environment:
// kelvara-cli for its subcommands, window_writers for the writers only the
// windows use.
#include "frames/frame_index.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// One kind of failure: the call that fails and how.
struct Failure {
    const char* call;
    const char* error;
    const char* text;   // the cause as the user must read it
};

constexpr Failure kFailures[] = {
    {"write", "ENOSPC", "No space left on device"},
    {"fsync", "EIO", "Input/output error"},
    {"rename", "ENOSPC", "No space left on device"},
    {"close", "EIO", "Input/output error"},
};

// Which call of the kind fails (1 = the first); 0 only counts the calls.
struct Fault {
    const Failure* failure = nullptr;
    long nth = 0;
};

// What one run did.
struct Outcome {
    bool ok = false;
    QStringList messages;          // what the user was told, one entry a message
    long fired = 0;                // how often the fault struck
    std::map<QString, long> calls; // calls of each kind on files in the folder
    QString trouble;               // the run itself went wrong (crash, no report)
};

using Files = std::map<QString, QByteArray>;

// The outputs in `folder`. The work folder's frame list is left out: it is a
// journal of the frames the store holds, appended to rather than replaced, so
// after a failed capture it rightly holds the frames captured before it (its
// own tests cover a record cut short).
Files filesIn(const QString& folder)
{
    Files files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == FrameIndex::fileName())
            continue;
        QFile file(entry.absoluteFilePath());
        files[entry.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

void writeFiles(const QString& folder, const Files& files)
{
    for (const auto& [name, bytes] : files) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << name.toStdString();
    }
}

QString testProgram(const char* name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
}

// Runs `program` with `arguments`, where "{in}" stands for the fixture folder
// and "{out}" for the output folder, with the fault armed on the latter.
Outcome runChild(const QString& program, const QString& inputs, const QString& folder, const Fault& fault,
                 QStringList arguments)
{
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("{in}"), inputs).replace(QStringLiteral("{out}"), folder);
    const QString report = inputs + QStringLiteral("/fault-report");
    QFile::remove(report);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVARA_FAULT_DIR"), folder);
    environment.insert(QStringLiteral("KELVARA_FAULT_CALL"), fault.failure ? fault.failure->call : "");
    environment.insert(QStringLiteral("KELVARA_FAULT_NTH"), QString::number(fault.nth));
    environment.insert(QStringLiteral("KELVARA_FAULT_ERRNO"), fault.failure ? fault.failure->error : "");
    environment.insert(QStringLiteral("KELVARA_FAULT_REPORT"), report);
    environment.insert(QStringLiteral("LD_PRELOAD"), testProgram("libkelvara_file_faults.so"));
    // In a sanitizer build the seam comes before the sanitizer's runtime.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        run.trouble = program + QStringLiteral(" did not end normally: ") + process.readAllStandardError();
        return run;
    }
    run.ok = process.exitCode() == 0;
    // Each program words a message as "<its name>: <message>".
    const QString prefix = QFileInfo(program).fileName() + QStringLiteral(": ");
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString& line : errors.split(u'\n'))
        if (line.startsWith(prefix))
            run.messages << line.mid(prefix.size());
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly)) {
        run.trouble = QStringLiteral("the fault seam wrote no report");
        return run;
    }
    const QStringList words = QString::fromLatin1(file.readAll()).split(u' ');
    for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
        if (words[i] == QLatin1String("fired"))
            run.fired = words[i + 1].toLong();
        else
            run.calls[words[i]] = words[i + 1].toLong();
    }
    return run;
}

using WriterRun = std::function<Outcome(const QString& inputs, const QString& folder, const Fault& fault)>;

struct Writer {
    const char* name;
    WriterRun run;
};

WriterRun cli(QStringList arguments)
{
    return [arguments](const QString& inputs, const QString& folder, const Fault& fault) {
        return runChild(test::cliPath(), inputs, folder, fault, arguments);
    };
}

WriterRun window(const char* writer)
{
    return [writer](const QString& inputs, const QString& folder, const Fault& fault) {
        return runChild(testProgram("window_writers"), inputs, folder, fault, {writer, "{in}", "{out}"});
    };
}

const Writer kWriters[] = {
    {"WorkFolderCapture", window("capture")},
    {"AviWriterDirect", window("avi-direct")},
    {"Settings", window("settings")},
    {"Edit", cli({"edit", "{in}/f1.bmp", "{in}/f2.bmp", "--op", "negative", "--out-dir", "{out}", "--format", "pcx",
                  "--overwrite"})},
    {"Gif", cli({"gif", "{in}/f1.bmp", "{in}/f2.bmp", "--out", "{out}/a.gif", "--overwrite"})},
    {"GifSplit", cli({"gif-split", "{in}/anim.gif", "--out-dir", "{out}", "--format", "bmp", "--overwrite"})},
    {"GifTransition", cli({"gif-transition", "{in}/f1.bmp", "{in}/f2.bmp", "--kind", "0", "--out-dir", "{out}",
                           "--overwrite"})},
    {"Transition", cli({"transition", "{in}/f1.bmp", "{in}/f2.bmp", "--kind", "1", "--steps", "2", "--out-dir",
                        "{out}", "--overwrite"})},
    {"Grab", cli({"grab", "{in}/clip.avi", "--out-dir", "{out}", "--in-frame", "0", "--out-frame", "1",
                  "--every-frames", "1", "--format", "bmp", "--overwrite"})},
    {"AviThroughTemporaryFile", cli({"avi", "{in}/f1.bmp", "{in}/f2.bmp", "--out", "{out}/a.avi", "--size", "32x24",
                                     "--duration", "0.2", "--transition", "0.1", "--effect", "1", "--overwrite"})},
    {"AviCompressed", cli({"avi", "{in}/f1.bmp", "{in}/f2.bmp", "--out", "{out}/a.avi", "--size", "32x24", "--codec",
                           "MJPG", "--duration", "0.2", "--transition", "0.1", "--effect", "1", "--overwrite"})},
    {"Mp4", cli({"avi", "{in}/f1.bmp", "{in}/f2.bmp", "--out", "{out}/a.mp4", "--size", "32x24", "--codec", "mp4v",
                 "--duration", "0.2", "--transition", "0.1", "--effect", "1", "--overwrite"})},
    {"SplitAvi", cli({"split-avi", "{in}/clip.avi", "--video", "{out}/v.avi", "--audio", "{out}/a.wav",
                      "--overwrite"})},
};

// The calls to fail out of `count`: all of a few, else a spread from the
// first to the last.
std::set<long> failurePoints(long count)
{
    std::set<long> points;
    if (count <= 8) {
        for (long n = 1; n <= count; ++n)
            points.insert(n);
        return points;
    }
    for (long n : {1L, 2L, count / 4, count / 2, 3 * count / 4, count - 1, count})
        points.insert(n);
    return points;
}

class WriteFaults : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    static void SetUpTestSuite()
    {
        inputs_ = std::make_unique<test::ScratchDir>();
        const QString in = inputs_->path();
        test::patternImage(32, 24, 1).save(in + QStringLiteral("/f1.bmp"));
        test::patternImage(32, 24, 2).save(in + QStringLiteral("/f2.bmp"));
        test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=8000", "-t", "0.3", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                         in + QStringLiteral("/clip.avi")});
        test::runTool(test::cliPath(), {"gif", in + "/f1.bmp", in + "/f2.bmp", "--out", in + "/anim.gif"});
    }
    static void TearDownTestSuite() { inputs_.reset(); }

    const Writer& writer() const { return kWriters[std::get<0>(GetParam())]; }
    const Failure& failure() const { return kFailures[std::get<1>(GetParam())]; }

    // Runs the writer into a fresh folder holding `before`.
    Outcome runInto(const QString& folder, const Files& before, const Fault& fault) const
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeFiles(folder, before);
        return writer().run(inputs_->path(), folder, fault);
    }

    static std::unique_ptr<test::ScratchDir> inputs_;
};

std::unique_ptr<test::ScratchDir> WriteFaults::inputs_;

TEST_P(WriteFaults, OneMessageNamingFileAndCauseAndNoDamage)
{
    const test::ScratchDir scratch;
    const QString folder = scratch.file(QStringLiteral("out"));

    // A clean run names the outputs; every one then gets an older file under
    // its name (the same with one more byte: still readable, and different),
    // and a second clean run over them is what a good run makes.
    const Outcome first = runInto(folder, {}, {});
    ASSERT_TRUE(first.ok && first.trouble.isEmpty()) << first.messages.join(u'\n').toStdString()
                                                      << first.trouble.toStdString();
    Files before = filesIn(folder);
    for (auto& [name, bytes] : before)
        bytes += '\n';
    ASSERT_FALSE(before.empty());
    const Outcome clean = runInto(folder, before, {});
    ASSERT_TRUE(clean.ok) << clean.messages.join(u'\n').toStdString();
    const Files good = filesIn(folder);

    // Every writer writes, flushes, closes and renames its files: one that
    // never flushes is not durable, one that never renames publishes half files.
    const long count = clean.calls.at(QLatin1String(failure().call));
    EXPECT_GT(count, 0) << "no " << failure().call << " on the files written";
    for (const long nth : failurePoints(count)) {
        SCOPED_TRACE(QStringLiteral("%1 %2 of %3").arg(QLatin1String(failure().call)).arg(nth).arg(count).toStdString());
        const Outcome run = runInto(folder, before, {&failure(), nth});
        ASSERT_TRUE(run.trouble.isEmpty()) << run.trouble.toStdString();
        if (run.fired == 0)
            continue;   // the writer made fewer such calls this time
        const Files after = filesIn(folder);
        for (const auto& [name, bytes] : after) {
            ASSERT_TRUE(good.count(name)) << "left behind: " << name.toStdString();
            EXPECT_TRUE(bytes == before.at(name) || bytes == good.at(name)) << "damaged: " << name.toStdString();
        }
        if (run.ok) {
            // The writer got round the failure: then every output is complete.
            EXPECT_EQ(after, good);
            continue;
        }
        ASSERT_EQ(run.messages.size(), 1) << run.messages.join(u'\n').toStdString();
        const QString& message = run.messages.front();
        const QRegularExpression named(QRegularExpression::escape(folder + u'/') + QStringLiteral("([^:/]+): ")
                                       + QRegularExpression::escape(QLatin1String(failure().text)));
        const QRegularExpressionMatch match = named.match(message);
        ASSERT_TRUE(match.hasMatch()) << message.toStdString();
        const QString file = match.captured(1);
        if (before.count(file)) {
            EXPECT_EQ(after.at(file), before.at(file)) << "the file that failed was replaced: " << file.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriteFaults,
                         testing::Combine(testing::Range(0, int(std::size(kWriters))),
                                          testing::Range(0, int(std::size(kFailures)))),
                         [](const testing::TestParamInfo<WriteFaults::ParamType>& info) {
                             return std::string(kWriters[std::get<0>(info.param)].name) + "_"
                                 + kFailures[std::get<1>(info.param)].call;
                         });

} // namespace
