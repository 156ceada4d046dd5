// What every subcommand may write: never one of its own inputs (whatever
// name, link or spelling reaches it), never anything that is not a regular
// file, through links into the file they name and with the replaced file's
// permissions; and what a failed run leaves: gif-split no frames of a file
// damaged late (but every frame of one that lacks only its trailer byte),
// edit no folder it made for nothing.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Every entry, hidden temporaries included.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString makeFolder(const QString& path)
{
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
}

bool symlinkTo(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool hardLink(const QString& target, const QString& link)
{
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

test::ToolResult cli(const QStringList& arguments) { return test::runTool(test::cliPath(), arguments); }

// The inputs the subcommands read, at an odd size: two pictures, a GIF of
// them written by the program itself and a short AVI file with sound.
struct Inputs {
    Inputs()
    {
        ok = test::patternImage(161, 97, 1).save(a) && test::patternImage(161, 97, 2).save(b)
            && cli({"gif", a, b, a, b, "--out", gif, "--delay", "100"}).exitCode == 0
            && test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=162x98:r=10", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=22050", "-t", "2", "-c:v", "mpeg4", "-c:a",
                                "pcm_s16le", movie});
    }

    test::ScratchDir dir;
    QString a = dir.file(QStringLiteral("a.png"));
    QString b = dir.file(QStringLiteral("b.png"));
    QString gif = dir.file(QStringLiteral("clip.gif"));
    QString movie = dir.file(QStringLiteral("movie.avi"));
    bool ok = false;
};

// A subcommand's arguments with "@OUT" standing for the output (a file or a
// folder) and the input that output will be made to be.
struct Job {
    const char* name;
    std::function<QStringList(const Inputs&)> arguments;
    std::function<QString(const Inputs&)> input;
};

QStringList withOutput(QStringList arguments, const QString& output)
{
    arguments.replaceInStrings(QStringLiteral("@OUT"), output);
    return arguments;
}

// Subcommands that write one file named by the command line.
const Job kFileJobs[] = {
    {"gif", [](const Inputs& in) { return QStringList{"gif", in.a, in.b, "--out", "@OUT", "--overwrite"}; },
     [](const Inputs& in) { return in.b; }},
    {"avi",
     [](const Inputs& in) {
         return QStringList{"avi", in.a, in.b, "--out", "@OUT", "--size", "161x97", "--overwrite"};
     },
     [](const Inputs& in) { return in.a; }},
    {"split-avi video",
     [](const Inputs& in) {
         return QStringList{"split-avi", in.movie, "--video", "@OUT", "--audio", in.dir.file("sound.wav"), "--overwrite"};
     },
     [](const Inputs& in) { return in.movie; }},
    {"split-avi audio",
     [](const Inputs& in) {
         return QStringList{"split-avi", in.movie, "--video", in.dir.file("video.avi"), "--audio", "@OUT", "--overwrite"};
     },
     [](const Inputs& in) { return in.movie; }},
};

// Subcommands that write files of their own naming into a folder.
const Job kFolderJobs[] = {
    {"edit", [](const Inputs& in) { return QStringList{"edit", in.a, "--op", "negative", "--out-dir", "@OUT", "--overwrite"}; },
     [](const Inputs& in) { return in.a; }},
    {"gif-split",
     [](const Inputs& in) { return QStringList{"gif-split", in.gif, "--out-dir", "@OUT", "--format", "png", "--overwrite"}; },
     [](const Inputs& in) { return in.gif; }},
    {"gif-transition",
     [](const Inputs& in) { return QStringList{"gif-transition", in.a, in.b, "--kind", "1", "--out-dir", "@OUT", "--overwrite"}; },
     [](const Inputs& in) { return in.b; }},
    {"transition",
     [](const Inputs& in) {
         return QStringList{"transition", in.a, in.b, "--kind", "3", "--steps", "2", "--out-dir", "@OUT", "--overwrite"};
     },
     [](const Inputs& in) { return in.a; }},
    {"grab",
     [](const Inputs& in) {
         return QStringList{"grab", in.movie, "--out-dir", "@OUT", "--in", "0", "--out", "1", "--every", "0.5", "--overwrite"};
     },
     [](const Inputs& in) { return in.movie; }},
};

// The ways an output can reach an input.
enum class Spelling { SymbolicLink, HardLink, OtherPath };

// Makes `output` reach `input`; returns the name to give on the command line.
QString reach(Spelling spelling, const QString& input, const QString& output)
{
    switch (spelling) {
    case Spelling::SymbolicLink:
        EXPECT_TRUE(symlinkTo(input, output));
        return output;
    case Spelling::HardLink:
        EXPECT_TRUE(hardLink(input, output));
        return output;
    case Spelling::OtherPath:
        break;
    }
    // Up out of the output's folder and down again to the input.
    const QString up = QFileInfo(output).absolutePath() + QStringLiteral("/..");
    return up + u'/' + QDir(up).relativeFilePath(input);
}

// The run is refused by naming the output, and nothing was written: the
// input is as it was and the folder holds only what the test put there.
void expectRefused(const test::ToolResult& run, const QString& output, const QString& input, const QByteArray& before,
                   const QString& folder, const QStringList& folderBefore)
{
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains((output + QStringLiteral(": the same file as the input")).toUtf8()))
        << run.output.toStdString();
    EXPECT_EQ(contentOf(input), before);
    EXPECT_EQ(entries(folder), folderBefore);
}

} // namespace

TEST(CliOutputs, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    int run = 0;
    for (const Job& job : kFileJobs) {
        const QString input = job.input(in);
        const QByteArray before = contentOf(input);
        for (const Spelling spelling : {Spelling::SymbolicLink, Spelling::HardLink, Spelling::OtherPath}) {
            SCOPED_TRACE(QStringLiteral("%1, spelling %2").arg(QLatin1String(job.name)).arg(int(spelling)).toStdString());
            const QString folder = makeFolder(in.dir.file(QStringLiteral("run%1").arg(++run)));
            const QString output = reach(spelling, input, folder + QStringLiteral("/out.") + QFileInfo(input).suffix());
            const QStringList folderBefore = entries(folder);
            expectRefused(cli(withOutput(job.arguments(in), output)), output, input, before, folder, folderBefore);
            EXPECT_FALSE(QFile::exists(in.dir.file("sound.wav")) || QFile::exists(in.dir.file("video.avi")));
        }
    }
    for (const Job& job : kFolderJobs) {
        // A run into a folder of its own shows the name of the first output.
        const QString probe = makeFolder(in.dir.file(QStringLiteral("probe%1").arg(++run)));
        const test::ToolResult probed = cli(withOutput(job.arguments(in), probe));
        ASSERT_EQ(probed.exitCode, 0) << job.name << ": " << probed.output.toStdString();
        ASSERT_FALSE(entries(probe).isEmpty()) << job.name;
        const QString firstOutput = entries(probe).first();

        const QString input = job.input(in);
        const QByteArray before = contentOf(input);
        for (const Spelling spelling : {Spelling::SymbolicLink, Spelling::HardLink}) {
            SCOPED_TRACE(QStringLiteral("%1, spelling %2").arg(QLatin1String(job.name)).arg(int(spelling)).toStdString());
            const QString folder = makeFolder(in.dir.file(QStringLiteral("run%1").arg(++run)));
            const QString output = reach(spelling, input, folder + u'/' + firstOutput);
            const QStringList folderBefore = entries(folder);
            expectRefused(cli(withOutput(job.arguments(in), folder)), QFileInfo(output).fileName(), input, before,
                          folder, folderBefore);
        }
    }
}

TEST(CliOutputs, TheSplittersTwoOutputsMustBeTwoFiles)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    const QString video = in.dir.file(QStringLiteral("video.avi"));
    const QString alias = in.dir.file(QStringLiteral("alias.avi"));
    ASSERT_TRUE(symlinkTo(video, alias));
    const QStringList before = entries(in.dir.path());
    const test::ToolResult run = cli({"split-avi", in.movie, "--video", video, "--audio", alias});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains((alias + QStringLiteral(": the same file as ") + video).toUtf8()))
        << run.output.toStdString();
    EXPECT_EQ(entries(in.dir.path()), before);
}

TEST(CliOutputs, AnOutputThatIsNotARegularFileIsRefusedAndLeftAlone)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    for (const Job& job : kFileJobs) {
        SCOPED_TRACE(job.name);
        test::ScratchDir folder;
        const QString fifo = folder.file(QStringLiteral("pipe.out"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const test::ToolResult run = cli(withOutput(job.arguments(in), fifo));
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains((fifo + QStringLiteral(": not a regular file")).toUtf8())) << run.output.toStdString();
        EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
        EXPECT_EQ(entries(folder.path()), QStringList{"pipe.out"});
    }
}

// A link given as the output stays a link: the file it names gets the new
// contents, keeps its permissions, and no temporary file is left on either
// side of the link.
TEST(CliOutputs, OutputsAreWrittenThroughLinksAndKeepTheirPermissions)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    const struct {
        const char* name;
        const char* extension;
    } jobs[] = {{"gif", "gif"}, {"avi", "avi"}, {"avi", "mkv"}, {"split-avi video", "avi"}, {"split-avi audio", "wav"}};
    for (const auto& entry : jobs) {
        SCOPED_TRACE(QStringLiteral("%1 .%2").arg(QLatin1String(entry.name), QLatin1String(entry.extension)).toStdString());
        const Job& job = *std::find_if(std::begin(kFileJobs), std::end(kFileJobs),
                                       [&](const Job& j) { return qstrcmp(j.name, entry.name) == 0; });
        test::ScratchDir target, links;
        const QString real = target.file(QStringLiteral("kept.") + QLatin1String(entry.extension));
        {
            QFile file(real);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old contents");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
        const QString link = links.file(QStringLiteral("out.") + QLatin1String(entry.extension));
        ASSERT_TRUE(symlinkTo(real, link));

        const test::ToolResult run = cli(withOutput(job.arguments(in), link));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(S_ISLNK(modeOf(link)));
        EXPECT_NE(contentOf(real), QByteArray("old contents"));
        EXPECT_GT(contentOf(real).size(), 100);
        EXPECT_EQ(modeOf(real) & 07777, mode_t(0600));
        EXPECT_EQ(entries(target.path()), QStringList{QFileInfo(real).fileName()});
        EXPECT_EQ(entries(links.path()), QStringList{QFileInfo(link).fileName()});
    }
}

// The whole GIF is read before a frame is written: damage near its end
// leaves no frames (and earlier frames of the same names as they were);
// a file that lacks only its trailer byte splits completely.
TEST(CliOutputs, GifSplitWritesEveryFrameOrNone)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    const QByteArray whole = contentOf(in.gif);
    ASSERT_EQ(whole.back(), char(0x3B));
    const struct {
        const char* name;
        int cut;          // bytes taken off the end
        int exitCode;
        bool framesWritten;
    } cases[] = {
        {"intact", 0, 0, true},
        {"missing trailer", 1, 0, true},
        {"last frame cut off", 40, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const QString gif = dir.file(QStringLiteral("clip.gif"));
        {
            QFile file(gif);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(whole.left(whole.size() - c.cut));
        }
        const QString out = makeFolder(dir.file(QStringLiteral("frames")));
        // A frame of an earlier run under the name the last frame takes.
        QFile::copy(in.a, out + QStringLiteral("/clip000004.png"));
        const QByteArray earlier = contentOf(out + QStringLiteral("/clip000004.png"));

        const test::ToolResult run = cli({"gif-split", gif, "--out-dir", out, "--format", "png", "--overwrite"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        const QStringList all = {"clip000001.png", "clip000002.png", "clip000003.png", "clip000004.png"};
        EXPECT_EQ(entries(out), c.framesWritten ? all : QStringList{"clip000004.png"});
        if (c.framesWritten)
            EXPECT_NE(contentOf(out + QStringLiteral("/clip000004.png")), earlier);
        else
            EXPECT_EQ(contentOf(out + QStringLiteral("/clip000004.png")), earlier);
    }
}

// A folder edit made is removed again when nothing could be written into
// it; a folder that was there, or one that received a picture, stays.
TEST(CliOutputs, EditRemovesAFolderItMadeForNothing)
{
    const Inputs in;
    ASSERT_TRUE(in.ok);
    const QString broken = in.dir.file(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    const QString existing = makeFolder(in.dir.file(QStringLiteral("existing")));
    const struct {
        const char* name;
        QStringList frames;
        QString outDir;
        QString mustRemain;   // empty: nothing of the new folders remains
        QStringList written;
    } cases[] = {
        {"every input fails, new nested folders", {broken, in.dir.file("missing.png")}, in.dir.file("made/deeper"), {}, {}},
        {"every input fails, folder existed", {broken}, existing, existing, {}},
        {"one picture written before a failure", {in.a, broken}, in.dir.file("partial"), in.dir.file("partial"), {"a.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ToolResult run = cli(QStringList{"edit"} + c.frames + QStringList{"--op", "negative", "--out-dir", c.outDir});
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(in.dir.file("made")));
        if (!c.mustRemain.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.mustRemain).isDir());
            EXPECT_EQ(entries(c.mustRemain), c.written);
        }
    }
}
