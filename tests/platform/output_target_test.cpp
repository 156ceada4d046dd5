// What an output may be and where writing it lands: an output that is one of
// the inputs under another name is refused, as are two outputs that are one
// file and outputs that are not regular files; ReplacingFile and PublishFile
// write through links into the file they name, keep the replaced file's
// permissions and refuse FIFOs, devices and folders before making anything.
// Checked with the permissions a root user has too (nothing relies on a
// denial).
#include "platform/error.h"
#include "platform/output_check.h"
#include "platform/replacing_file.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unreadable file yields a marker text, so a comparison with the expected bytes fails rather
// than matching empty bytes.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate makes the file hold exactly `bytes`, whatever it held before.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

bool symlinkTo(const QString& target, const QString& link)
{
    // The target is stored as given, so a relative target resolves against the link's folder, not
    // the working folder.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    // lstat describes a link itself rather than what it points to, which lets the tests check that
    // a link stayed a link. A failed call gives 0, which no S_IS test accepts.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Every entry of the folder, hidden ones included: temporaries show here.
QStringList entries(const QString& folder)
{
    // Sorted by name, so two listings compare equal only with the same entries in the same order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The two ways of publishing a file: a ReplacingFile written and committed,
// and a file written under a name of its own and handed to PublishFile (as
// the writers of libraries that open their own files are).
const struct Writer {
    const char* name;
    std::function<void(const QString& finalPath, const QByteArray& bytes)> write;
} kWriters[] = {
    {"ReplacingFile", [](const QString& path, const QByteArray& bytes) { ReplacingFile::replace(path, bytes); }},
    {"PublishFile",
     [](const QString& path, const QByteArray& bytes) {
         // Beside the name given, which lies in the scratch folder even when
         // it is a link to /dev/null.
         const QFileInfo given(path);
         // The temporary is "~tmp_" plus the given name in the given name's folder. The folder
         // listings of the tests then show whether it was left behind.
         const QString temporary = given.absolutePath() + QStringLiteral("/~tmp_") + given.fileName();
         writeFile(temporary, bytes);
         // PublishFile returns 0 or an errno value. A failure removes the temporary and throws
         // "path: reason", the form the refusal test checks by prefix.
         if (const int error = PublishFile(temporary, path); error != 0) {
             QFile::remove(temporary);
             throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
         }
     }},
};

} // namespace

// Absolute, relative and chained links must all resolve to the file finally named, and a dangling
// link to the file it would name. A plain name stays as it is; the results are compared as
// absolute paths.
TEST(OutputTarget, FollowsEveryLinkToTheFileItNames)
{
    test::ScratchDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    const QString file = dir.file(QStringLiteral("elsewhere/real.bmp"));
    writeFile(file, "x");
    ASSERT_TRUE(symlinkTo(file, dir.file(QStringLiteral("absolute.bmp"))));
    // A relative target resolves from the link's own folder, here the scratch folder.
    ASSERT_TRUE(symlinkTo(QStringLiteral("elsewhere/real.bmp"), dir.file(QStringLiteral("relative.bmp"))));
    ASSERT_TRUE(symlinkTo(QStringLiteral("relative.bmp"), dir.file(QStringLiteral("chain.bmp"))));
    ASSERT_TRUE(symlinkTo(QStringLiteral("elsewhere/new.bmp"), dir.file(QStringLiteral("dangling.bmp"))));
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        {"plain.bmp", "plain.bmp"},
        {"absolute.bmp", "elsewhere/real.bmp"},
        {"relative.bmp", "elsewhere/real.bmp"},
        {"chain.bmp", "elsewhere/real.bmp"},
        {"dangling.bmp", "elsewhere/new.bmp"},
    };
    for (const auto& c : cases) {
        // Each case is resolved through OutputTarget and compared with its expected file.
        const QString target = OutputTarget(dir.file(QLatin1String(c.path)));
        EXPECT_EQ(QFileInfo(target).absoluteFilePath(), QFileInfo(dir.file(QLatin1String(c.target))).absoluteFilePath())
            << c.path;
    }
}

TEST(OutputCheck, RefusesAnInputUnderAnyNameAndNamesBoth)
{
    test::ScratchDir dir;
    const QString input = dir.file(QStringLiteral("in.avi"));
    const QString other = dir.file(QStringLiteral("other.avi"));
    writeFile(input, "source");
    writeFile(other, "source");   // equal bytes, another file
    ASSERT_TRUE(QFile::link(input, dir.file(QStringLiteral("soft.avi"))));
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(dir.file("hard.avi")).constData()), 0);
    // One input does not exist, and the check must still be built and must still recognise the
    // other input.
    const OutputCheck check({dir.file(QStringLiteral("missing.avi")), input});
    // A soft link, a hard link (same file, no link to follow) and a path through "." and ".." must
    // all count as the input. A file with equal bytes and a new name must not, so sameness is by
    // file, not content.
    const struct {
        QString output;
        bool refused;
    } cases[] = {
        {input, true},
        {dir.file(QStringLiteral("soft.avi")), true},
        {dir.file(QStringLiteral("hard.avi")), true},
        {dir.path() + QStringLiteral("/./../") + QFileInfo(dir.path()).fileName() + QStringLiteral("/in.avi"), true},
        {other, false},
        {dir.file(QStringLiteral("new.avi")), false},
    };
    for (const auto& c : cases) {
        // An accepted output must leave an empty message. A refused one names the output as given
        // and the input as OutputCheck received it.
        const QString error = test::errorOf([&] { check.require(c.output); });
        if (c.refused)
            EXPECT_EQ(error, c.output + QStringLiteral(": the same file as the input ") + input);
        else
            EXPECT_EQ(error, QString()) << c.output.toStdString();
    }
}

// A FIFO and a link to /dev/null give "not a regular file", while a folder gives the system's own
// "Is a directory" text. The check is built with no inputs here.
TEST(OutputCheck, RefusesWhatIsNotARegularFile)
{
    test::ScratchDir dir;
    const QString fifo = dir.file(QStringLiteral("pipe.avi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(symlinkTo(QStringLiteral("/dev/null"), dir.file(QStringLiteral("null.avi"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.avi")));
    const struct {
        const char* name;
        const char* cause;
    } cases[] = {
        {"pipe.avi", "not a regular file"},
        {"null.avi", "not a regular file"},
        {"folder.avi", "Is a directory"},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(QLatin1String(c.name));
        EXPECT_EQ(test::errorOf([&] { OutputCheck().require(path); }), path + QStringLiteral(": ") + QLatin1String(c.cause));
    }
}

// Outputs are compared even when they do not exist yet, through a linked folder or a "." step. The
// message names the second output, then the first. Different names in one folder, or different
// files in linked folders, are accepted.
TEST(OutputCheck, TwoOutputsThatAreOneFileAreRefused)
{
    test::ScratchDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(symlinkTo(dir.file(QStringLiteral("real")), dir.file(QStringLiteral("alias"))));
    writeFile(dir.file(QStringLiteral("real/old.avi")), "old");
    ASSERT_TRUE(symlinkTo(QStringLiteral("real/old.avi"), dir.file(QStringLiteral("old-link.avi"))));
    const struct {
        const char* first;
        const char* second;
        bool refused;
    } cases[] = {
        {"real/new.avi", "alias/new.avi", true},      // a new file reached through a linked folder
        {"real/new.avi", "real/./new.avi", true},
        {"real/old.avi", "old-link.avi", true},       // an existing file and a link to it
        {"real/new.avi", "real/new.wav", false},
        {"real/old.avi", "alias/other.avi", false},
    };
    for (const auto& c : cases) {
        const QString first = dir.file(QLatin1String(c.first));
        const QString second = dir.file(QLatin1String(c.second));
        const QString error = test::errorOf([&] { RequireDistinctOutputs(first, second); });
        EXPECT_EQ(error, c.refused ? second + QStringLiteral(": the same file as ") + first : QString())
            << c.first << " / " << c.second;
    }
}

TEST(ReplacingOutputs, WriteThroughLinksAndLeaveTheLinks)
{
    // Each writer gets a fresh scratch folder, so one writer's files never affect the other's
    // checks.
    for (const Writer& writer : kWriters) {
        test::ScratchDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("target")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("links")));
        const QString real = dir.file(QStringLiteral("target/real.bmp"));
        writeFile(real, "old");
        const QString link = dir.file(QStringLiteral("links/out.bmp"));
        ASSERT_TRUE(symlinkTo(QStringLiteral("../target/real.bmp"), link));
        const QString dangling = dir.file(QStringLiteral("links/new.bmp"));
        ASSERT_TRUE(symlinkTo(QStringLiteral("../target/new.bmp"), dangling));

        // One write goes through a link to an existing file, the other through a dangling link
        // that must create its target.
        writer.write(link, "new");
        writer.write(dangling, "made");

        EXPECT_TRUE(S_ISLNK(modeOf(link))) << writer.name;
        EXPECT_TRUE(S_ISLNK(modeOf(dangling))) << writer.name;
        EXPECT_EQ(contentOf(real), "new") << writer.name;
        EXPECT_EQ(contentOf(dir.file(QStringLiteral("target/new.bmp"))), "made") << writer.name;
        // Exactly these entries must remain in each folder, so any temporary left behind or a link
        // replaced by a file fails here.
        EXPECT_EQ(entries(dir.file(QStringLiteral("target"))), QStringList({"new.bmp", "real.bmp"})) << writer.name;
        EXPECT_EQ(entries(dir.file(QStringLiteral("links"))), QStringList({"new.bmp", "out.bmp"})) << writer.name;
    }
}

// The temporary file lies beside the file that will be replaced, so that
// the rename that publishes it never crosses folders or file systems.
TEST(ReplacingOutputs, TheTemporaryFileLiesBesideTheLinkedFile)
{
    test::ScratchDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("target")));
    const QString real = dir.file(QStringLiteral("target/real.bmp"));
    writeFile(real, "old");
    ASSERT_TRUE(symlinkTo(real, dir.file(QStringLiteral("out.bmp"))));
    // path() is where the bytes are written first, and finalPath() keeps the name given, link
    // unresolved.
    ReplacingFile file(dir.file(QStringLiteral("out.bmp")));
    EXPECT_EQ(QFileInfo(file.path()).absolutePath(), QFileInfo(real).absolutePath());
    EXPECT_EQ(file.finalPath(), dir.file(QStringLiteral("out.bmp")));
}

TEST(ReplacingOutputs, AReplacedFileKeepsItsPermissions)
{
    // The mask is fixed at 022 so that a new file's expected mode is 0666 & ~022 = 0644. The
    // caller's mask is restored at the end.
    const mode_t previousMask = ::umask(022);
    for (const Writer& writer : kWriters) {
        // 0444 makes the replaced file read-only, and it must still be replaced and stay
        // read-only.
        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0444)}) {
            test::ScratchDir dir;
            const QString path = dir.file(QStringLiteral("frame.bmp"));
            writeFile(path, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            writer.write(path, "new");
            EXPECT_EQ(contentOf(path), "new") << writer.name;
            // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid
            // and sticky bits.
            EXPECT_EQ(modeOf(path) & 07777, mode) << writer.name << " " << std::oct << mode;
        }
        // A new file gets the usual permissions.
        test::ScratchDir dir;
        writer.write(dir.file(QStringLiteral("new.bmp")), "new");
        EXPECT_EQ(modeOf(dir.file(QStringLiteral("new.bmp"))) & 07777, mode_t(0644)) << writer.name;
    }
    ::umask(previousMask);
}

// Only root may give a file to someone else: there, the owner is kept too.
TEST(ReplacingOutputs, AReplacedFileKeepsItsOwnerWhereTheWriterMaySetIt)
{
    // Only with effective user id 0 can the file be given to another owner. Elsewhere the test is
    // skipped, not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the right to give files away";
    for (const Writer& writer : kWriters) {
        test::ScratchDir dir;
        const QString path = dir.file(QStringLiteral("frame.bmp"));
        writeFile(path, "old");
        // The ids need no account behind them; the test only checks that both survive the
        // replacement.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4322), 0);
        writer.write(path, "new");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, uid_t(4321)) << writer.name;
        EXPECT_EQ(info.st_gid, gid_t(4322)) << writer.name;
    }
}

TEST(ReplacingOutputs, WhatIsNotARegularFileIsRefusedAndLeftAlone)
{
    for (const Writer& writer : kWriters) {
        test::ScratchDir dir;
        const QString fifo = dir.file(QStringLiteral("pipe.bmp"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString device = dir.file(QStringLiteral("null.bmp"));
        ASSERT_TRUE(symlinkTo(QStringLiteral("/dev/null"), device));
        const QString folder = dir.file(QStringLiteral("folder.bmp"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
        const QString loop = dir.file(QStringLiteral("loop.bmp"));
        ASSERT_TRUE(symlinkTo(QStringLiteral("loop.bmp"), loop));
        // The listing is taken after every odd entry exists, so any file a refused write creates
        // shows up as a difference.
        const QStringList before = entries(dir.path());
        // The loop link points at itself, so resolving it never ends in a file.
        for (const QString& path : {fifo, device, folder, loop}) {
            const QString error = test::errorOf([&] { writer.write(path, "new"); });
            // Each refusal must begin with the path as given and ": ".
            EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << writer.name << ": " << error.toStdString();
        }
        // The FIFO and both links must remain what they were; a writer that replaced them with
        // regular files would fail here.
        EXPECT_TRUE(S_ISFIFO(modeOf(fifo))) << writer.name;
        EXPECT_TRUE(S_ISLNK(modeOf(device))) << writer.name;
        EXPECT_TRUE(S_ISLNK(modeOf(loop))) << writer.name;
        EXPECT_EQ(entries(dir.path()), before) << writer.name;
        // Nothing may be written into the folder that was refused.
        EXPECT_EQ(entries(folder), QStringList()) << writer.name;
    }
    // Where the caller takes a message, it says what is wrong.
    test::ScratchDir dir;
    const QString fifo = dir.file(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The ReplacingFile constructor already refuses the FIFO, before any bytes are given, and its
    // message gives the cause.
    EXPECT_EQ(test::errorOf([&] { ReplacingFile file(fifo); }), fifo + QStringLiteral(": not a regular file"));
}
