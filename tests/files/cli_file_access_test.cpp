// kelvara-cli names an input it cannot read, and an output folder it cannot
// write to, with the system's reason, for every subcommand: never "file not
// found" for a file that is there, never a library's own words.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs kelvara-cli as an ordinary user: CI runs as root, which reads any file.
test::ToolResult runUnprivileged(const QStringList& arguments)
{
    // Already not root: the permission bits shown to the tool are the ones the test set, so it
    // runs directly.
    if (geteuid() != 0)
        return test::runTool(test::cliPath(), arguments);
    // As root, the tool runs under user and group 65534 with every supplementary group cleared, so
    // it holds neither owner nor group rights to the scratch files and gets only the "other" bits.
    // The test process keeps its own rights to make and remove them.
    return test::runTool(QStringLiteral("setpriv"),
                         QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", test::cliPath()} + arguments);
}

// A scratch folder the unprivileged user may look into, holding two small
// pictures a.bmp and b.bmp.
QString openToOthers(const test::ScratchDir& scratch)
{
    const QString dir = scratch.path();
    // Read and execute for others let the unprivileged tool list the folder and open paths inside
    // it; nothing here grants others write.
    QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    EXPECT_TRUE(test::patternImage(8, 8, 1).save(dir + QStringLiteral("/a.bmp")));
    EXPECT_TRUE(test::patternImage(8, 8, 2).save(dir + QStringLiteral("/b.bmp")));
    return dir;
}

// Each subcommand meets each of two unreadable inputs, a file with no permissions and a folder
// with a picture's name, and must exit with status 1, naming the full path and the cause the
// system gave.
TEST(UnreadableInput, EverySubcommandNamesTheFileAndTheCause)
{
    const test::ScratchDir scratch;
    const QString dir = scratch.path();
    // Open to others, so only the locked files are out of reach.
    QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // An output folder anyone may write to, so only the input is refused.
    const QString out = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkdir(out));
    // Owner and other bits are set but no group bits. Under setpriv the groups are cleared, so the
    // other bits are what let the tool write here.
    QFile::setPermissions(out, QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                   | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString good = dir + QStringLiteral("/good.bmp");
    ASSERT_TRUE(test::patternImage(8, 8).save(good));
    // Each locked file holds only "RIFF" and then loses every permission bit, so opening it fails
    // before its contents matter; one file per extension the subcommands expect.
    for (const char* name : {"locked.bmp", "locked.gif", "locked.avi"}) {
        QFile file(dir + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.setPermissions({});
    }
    // Directories named like inputs: the path exists, so a reply of "file not found" would be
    // wrong.
    for (const char* name : {"folder.bmp", "folder.gif", "folder.avi"})
        ASSERT_TRUE(QDir(dir).mkdir(QLatin1String(name)));

    const struct {
        const char* subcommand;
        QStringList arguments;   // "{in}" is the input under test
        // The cause expected when the input is a folder, unless a use gives its own, as grab does.
        const char* folderCause = "Is a directory";
    } uses[] = {
        {"edit", {"{in}.bmp", "--op", "negative", "--out-dir", out}},
        {"gif", {"{in}.bmp", "--out", out + "/a.gif"}},
        {"gif-split", {"{in}.gif", "--out-dir", out}},
        {"gif-transition", {"{in}.bmp", good, "--kind", "0", "--out-dir", out}},
        {"transition", {"{in}.bmp", good, "--kind", "1", "--steps", "1", "--out-dir", out}},
        // grab takes a folder for a DVD, and says what the folder lacks.
        {"grab", {"{in}.avi", "--out-dir", out, "--in", "0", "--out", "0.1", "--every", "0.1"},
         "no DVD video here (VIDEO_TS.IFO is missing)"},
        {"avi", {"{in}.bmp", "--out", out + "/a.avi", "--size", "32x24"}},
        {"split-avi", {"{in}.avi", "--video", out + "/v.avi", "--audio", out + "/a.wav"}},
    };
    const struct {
        const char* input;
        const char* cause;
    } inputs[] = {{"locked", "Permission denied"}, {"folder", nullptr}};
    for (const auto& use : uses) {
        for (const auto& input : inputs) {
            QStringList arguments{QLatin1String(use.subcommand)};
            QString path;
            // Only the argument starting with "{in}" is rewritten, keeping its extension: for
            // input "locked", "{in}.avi" becomes dir/locked.avi. That full path is kept for the
            // output check.
            for (QString argument : use.arguments) {
                if (argument.startsWith(QLatin1String("{in}")))
                    path = argument.replace(QStringLiteral("{in}"), dir + u'/' + QLatin1String(input.input));
                arguments << argument;
            }
            const test::ToolResult result = runUnprivileged(arguments);
            // For "locked" the cause is always "Permission denied"; for "folder" it is "Is a
            // directory" except for grab.
            const char* cause = input.cause ? input.cause : use.folderCause;
            EXPECT_EQ(result.exitCode, 1) << use.subcommand << ' ' << input.input;
            // Substring checks leave the rest of the message free, but both the path and the cause
            // must appear.
            EXPECT_TRUE(result.output.contains(path.toUtf8()) && result.output.contains(cause))
                << use.subcommand << ' ' << input.input << ": " << result.output.toStdString();
        }
    }
}

TEST(UnwritableFolder, EverySubcommandNamesTheFileAndTheCause)
{
    const test::ScratchDir scratch;
    const QString dir = openToOthers(scratch);
    const QString a = dir + QStringLiteral("/a.bmp");
    const QString b = dir + QStringLiteral("/b.bmp");
    const QString gif = dir + QStringLiteral("/a.gif");
    const QString clip = dir + QStringLiteral("/clip.avi");
    // The GIF for gif-split is made by the tool itself, run as the current user, before any output
    // folder exists.
    ASSERT_EQ(test::runTool(test::cliPath(), {"gif", a, b, "--out", gif}).exitCode, 0);
    // The clip has sound, so split-avi has both an audio and a video stream to write.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-f", "lavfi", "-i",
                                 "sine=sample_rate=8000", "-t", "0.2", "-c:v", "mjpeg", "-c:a", "pcm_s16le", clip}));
    // Readable by all, writable by its owner only.
    const QString out = dir + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkdir(out));

    const struct {
        const char* subcommand;
        QStringList arguments;
    } uses[] = {
        {"edit", {a, "--op", "negative", "--out-dir", out}},
        {"gif", {a, "--out", out + "/x.gif"}},
        {"gif-split", {gif, "--out-dir", out}},
        {"gif-transition", {a, b, "--kind", "0", "--out-dir", out}},
        {"transition", {a, b, "--kind", "1", "--steps", "1", "--out-dir", out}},
        {"grab", {clip, "--out-dir", out, "--in", "0", "--out", "0.1", "--every", "0.1"}},
        {"avi", {a, "--out", out + "/a.avi", "--size", "32x24"}},
        {"avi", {a, "--out", out + "/a.mp4", "--codec", "mp4v", "--size", "32x24"}},
        {"split-avi", {clip, "--video", out + "/v.avi", "--audio", out + "/a.wav"}},
    };
    for (const auto& use : uses) {
        const test::ToolResult result = runUnprivileged(QStringList{QLatin1String(use.subcommand)} + use.arguments);
        EXPECT_EQ(result.exitCode, 1) << use.subcommand;
        // The message must name a path inside out (the folder followed by "/"), together with the
        // system's reason.
        EXPECT_TRUE(result.output.contains((out + QStringLiteral("/")).toUtf8())
                    && result.output.contains(": Permission denied"))
            << use.subcommand << ": " << result.output.toStdString();
        // A refused run leaves nothing behind in out, not even an empty or partial file.
        EXPECT_TRUE(QDir(out).isEmpty()) << use.subcommand;
    }
}

// Each subcommand that takes --out-dir is given three folders it cannot make, and must report the
// folder it was asked for with the system's reason.
TEST(OutputFolderThatCannotBeMade, EverySubcommandThatMakesOneSaysWhy)
{
    const test::ScratchDir scratch;
    const QString dir = openToOthers(scratch);
    const QString a = dir + QStringLiteral("/a.bmp");
    const QString b = dir + QStringLiteral("/b.bmp");
    const QString clip = dir + QStringLiteral("/clip.avi");
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x24:rate=10", "-t", "0.2", "-c:v", "mjpeg", clip}));
    // A folder of its owner's only: nothing can be made inside it by others.
    const QString locked = dir + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Others may enter and list the folder but not create in it, so making frames inside it is
    // refused.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther);

    const struct {
        const char* subcommand;
        QStringList arguments;   // "{out}" is the folder under test
    } uses[] = {
        {"edit", {a, "--op", "negative", "--out-dir", "{out}"}},
        {"gif-transition", {a, b, "--kind", "0", "--out-dir", "{out}"}},
        {"transition", {a, b, "--kind", "1", "--steps", "1", "--out-dir", "{out}"}},
        {"grab", {clip, "--out-dir", "{out}", "--in", "0", "--out", "0.1", "--every", "0.1"}},
    };
    const struct {
        QString folder;
        const char* cause;
    } folders[] = {
        {a, "Not a directory"},                               // a file where the folder should be
        {a + QStringLiteral("/frames"), "Not a directory"},   // a file where a parent should be
        {locked + QStringLiteral("/frames/deeper"), "Permission denied"},
    };
    for (const auto& use : uses) {
        for (const auto& folder : folders) {
            QStringList arguments{QLatin1String(use.subcommand)};
            for (const QString& argument : use.arguments)
                arguments << (argument == QLatin1String("{out}") ? folder.folder : argument);
            const test::ToolResult result = runUnprivileged(arguments);
            // The expected text is the whole requested path, not the part that failed: for example
            // locked/frames/deeper followed by ": Permission denied", although locked/frames is
            // the first folder that cannot be made.
            const QByteArray expected = (folder.folder + QStringLiteral(": ") + QLatin1String(folder.cause)).toUtf8();
            EXPECT_EQ(result.exitCode, 1) << use.subcommand << ' ' << folder.cause;
            EXPECT_TRUE(result.output.contains(expected))
                << use.subcommand << " expected " << expected.toStdString() << ": " << result.output.toStdString();
        }
    }
    // After every use has failed, no intermediate folder such as frames was left inside locked.
    EXPECT_TRUE(QDir(locked).isEmpty());
}

} // namespace
