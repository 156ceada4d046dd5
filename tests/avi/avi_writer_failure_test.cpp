// AviWriter where the file system says no: a read-only folder and a full disk
// (file_system_faults.h says how they are simulated).
#include "avi/avi_writer.h"
#include "avi_writer_probe.h"
#include "file_system_faults.h"
#include "platform/error.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using avitest::FileSizeLimit;
using avitest::UnprivilegedFileAccess;

QImage frame() { return test::patternImage(320, 240, 5).convertToFormat(QImage::Format_RGB32); }

// ASSERT_TRUE inside a void helper returns only from this helper, so the test goes on even when
// the file could not be created.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An unopenable or missing file gives an empty array, which never equals "old content", so a
// deleted target fails the comparison.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    // Hidden and system entries are listed as well, so a leftover temporary file cannot escape the
    // check.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class AviWriterFailure : public ::testing::Test {
protected:
    // The locked folder and old.avi are created before the folder is made 0555, because nothing
    // can be created in it afterwards; the temporary file lives in the scratch folder, outside the
    // locked one.
    AviWriterFailure()
    {
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        QDir().mkpath(readOnly());
        writeFile(readOnly() + "/old.avi", "old content");
        chmod(QFile::encodeName(readOnly()).constData(), 0555);
        writer.Width = 320;
        writer.Height = 240;
        writer.TempFileName = dir.file("~AviTemp.avi");
    }
    // Write access is given back before the members are destroyed, so the scratch folder can
    // remove the locked folder's contents.
    ~AviWriterFailure() override { chmod(QFile::encodeName(readOnly()).constData(), 0755); }

    QString readOnly() const { return dir.file("locked"); }

    test::ScratchDir dir;
    AviWriter writer;
};

TEST_F(AviWriterFailure, ReadOnlyFolderInDirectMode)
{
    UnprivilegedFileAccess unprivileged;
    writer.filename = readOnly() + "/new.avi";
    // The first call tries to create a file in the locked folder; the second finds a file there
    // that it cannot delete.
    EXPECT_EQ(test::errorOf([&] { writer.BeginVideo(); }), "Failed to create AVI video file. Err: $FFFFFFF3");
    writer.filename = readOnly() + "/old.avi";
    EXPECT_EQ(test::errorOf([&] { writer.BeginVideo(); }),
              "Could not delete " + writer.filename
                  + " file might be in use. Try to close the folder if it's open in Explorer");
    // Neither failure may touch the existing file or leave a new one beside it.
    EXPECT_EQ(contentOf(writer.filename), "old content");
    EXPECT_EQ(filesIn(readOnly()), QStringList{"old.avi"});
}

TEST_F(AviWriterFailure, ReadOnlyFolderInTemporaryMode)
{
    writer.DirectWrite = false;
    // Opening the scratch folder to everyone lets the temporary file be created even while access
    // is unprivileged.
    chmod(QFile::encodeName(dir.path()).constData(), 0777);   // the temporary file is allowed
    for (const char* name : {"new.avi", "old.avi"}) {
        writer.filename = readOnly() + "/" + name;
        // The restriction is held only for one pass of the loop, so each target name is tried
        // under it afresh.
        UnprivilegedFileAccess unprivileged;
        writer.BeginVideo();
        writer.AddFrame(frame());
        writer.EndVideo();
        // A target that does not exist fails when it is created; an existing one fails when it is
        // deleted, and each gives its own message.
        const QString expected = QString(name) == "new.avi"
            ? "Unable to write output file. Error FFFFFFF3"
            : "File old.avi could not be deleted. It could be in use by another application.";
        EXPECT_EQ(test::errorOf([&] { writer.WriteVideo(); }), expected);
        EXPECT_FALSE(QFile::exists(writer.TempFileName));
    }
    EXPECT_EQ(contentOf(readOnly() + "/old.avi"), "old content");
    EXPECT_EQ(filesIn(readOnly()), QStringList{"old.avi"});
}

// Frames are written in the background: the failure comes from a later
// AddFrame or from EndVideo, exactly once, for raw and compressed frames.
TEST_F(AviWriterFailure, FullDiskWhileAddingFrames)
{
    // The empty code writes raw frames; "HFYU" puts the compressed path through the same limit.
    for (const char* code : {"", "HFYU"}) {
        SCOPED_TRACE(code);
        writer.SelectCompressor(code);
        writer.filename = dir.file("out.avi");
        writeFile(writer.filename, "old content");
        QStringList errors;
        {
            // The limit ends with this block, so WriteVideo below runs without it.
            FileSizeLimit limit(600 * 1024);
            writer.BeginVideo();
            for (int i = 0; i < 30; ++i)
                errors << test::errorOf([&] { writer.AddFrame(frame()); });
            errors << test::errorOf([&] { writer.EndVideo(); });
        }
        // Calls that raised nothing give empty strings; once these are removed, exactly one
        // failure must remain.
        errors.removeAll(QString());
        EXPECT_EQ(errors, QStringList{"Failed to add Frame. Err: FFFFFFE5"});
        // Only the start of the message is compared.
        EXPECT_EQ(test::errorOf([&] { writer.WriteVideo(); }).left(30), "Unable to write output file. E");
        EXPECT_EQ(contentOf(writer.filename), "old content") << "the file to be replaced survives";
        EXPECT_EQ(filesIn(dir.path()), QStringList{"out.avi"}) << "no partial file is left";
    }
}

TEST_F(AviWriterFailure, FullDiskWhileFinishingTheFile)
{
    writer.filename = dir.file("out.avi");
    writer.DirectWrite = false;
    writeFile(writer.filename, "old content");
    writer.BeginVideo();
    for (int i = 0; i < 4; ++i)
        writer.AddFrame(frame());
    writer.EndVideo();
    QString error;
    {
        // The four frames are already in the temporary file, so the limit applies only to the pass
        // that writes the output file.
        FileSizeLimit limit(300 * 1024);
        error = test::errorOf([&] { writer.WriteVideo(); });
    }
    EXPECT_EQ(error, "Unable to write output file. Error FFFFFFE5");
    EXPECT_EQ(contentOf(writer.filename), "old content");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"out.avi"});
}

} // namespace
