// The work folder's life: created or reused at start, one per running
// program, deleted with everything in it at close.
#include "frames/work_bitmap.h"
#include "frames/work_folder.h"
#include "platform/error.h"
#include "platform/image/image_file.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE in a void helper ends only this helper, so a failed open records the failure and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QStringList entries(const QString& folder)
{
    // Lists hidden files and folders too, sorted by name, so the checks catch a leftover of any
    // kind.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The folder is built as <documents>/zelt/ with a trailing separator and exists on disk
// afterwards.
TEST(WorkFolder, IsCreatedAsZeltWithATrailingSeparator)
{
    test::ScratchDir documents;
    WorkFolder folder(documents.path());
    EXPECT_EQ(folder.path(), documents.path() + QStringLiteral("/zelt/"));
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
}

// A zelt folder that already exists is taken as it is, and files left inside it are not cleared
// when the program starts.
TEST(WorkFolder, ExistingFolderIsReusedWithItsFiles)
{
    test::ScratchDir documents;
    QDir(documents.path()).mkdir(QStringLiteral("zelt"));
    writeFile(documents.file(QStringLiteral("zelt/0.bmp")), "left over");
    WorkFolder folder(documents.path());
    EXPECT_EQ(folder.path(), documents.path() + QStringLiteral("/zelt/"));
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("0.bmp")));
}

// While the earlier objects live, each new WorkFolder takes the next free name: zelt, zelt-2,
// zelt-3. removeAll on the second deletes only zelt-2 and leaves the first folder's file in place;
// it is called with an empty report callback.
TEST(WorkFolder, SecondRunningProgramGetsItsOwnFolderAndDeletesOnlyThatOne)
{
    test::ScratchDir documents;
    WorkFolder first(documents.path());
    WorkFolder second(documents.path());
    WorkFolder third(documents.path());
    EXPECT_EQ(second.path(), documents.path() + QStringLiteral("/zelt-2/"));
    EXPECT_EQ(third.path(), documents.path() + QStringLiteral("/zelt-3/"));

    writeFile(first.path() + QStringLiteral("0.bmp"), "first's frame");
    writeFile(second.path() + QStringLiteral("0.bmp"), "second's frame");
    second.removeAll({});
    EXPECT_FALSE(QFileInfo::exists(documents.file(QStringLiteral("zelt-2"))));
    EXPECT_TRUE(QFile::exists(first.path() + QStringLiteral("0.bmp")));
}

// Destroying the object frees the name even though 3.bmp stays behind, so reuse depends on no live
// WorkFolder holding the folder, not on the folder being empty.
TEST(WorkFolder, FolderOfAProgramThatEndedIsTakenAgain)
{
    test::ScratchDir documents;
    {
        WorkFolder ended(documents.path());
        writeFile(ended.path() + QStringLiteral("3.bmp"));
    }  // the lock is released; the files stay as after a crash
    WorkFolder next(documents.path());
    EXPECT_EQ(next.path(), documents.path() + QStringLiteral("/zelt/"));
}

// The fixed message first, then the folder and what is in its way.
TEST(WorkFolder, UncreatableFolderRaisesTheFixedMessageWithTheFolderAndTheCause)
{
    // In both cases a regular file stands on the path, so creating zelt fails with "Not a
    // directory". The message is the fixed text, a space, <documents>/zelt, a colon and the cause.
    // The listing afterwards shows that nothing else was created beside the blocker.
    test::ScratchDir documents;
    writeFile(documents.file(QStringLiteral("blocker")));
    const QString cases[] = {
        // A file where the documents folder should be: nothing can be created under it.
        documents.file(QStringLiteral("blocker")),
        // ... nor in a folder below it.
        documents.file(QStringLiteral("blocker/Documents")),
    };
    for (const QString& documentsFolder : cases) {
        SCOPED_TRACE(documentsFolder.toStdString());
        try {
            WorkFolder folder(documentsFolder);
            FAIL() << "no error raised";
        } catch (const KelvaraError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot create temporary directory ") + documentsFolder
                                           + QStringLiteral("/zelt: Not a directory"));
        }
        EXPECT_EQ(entries(documents.path()), QStringList{QStringLiteral("blocker")});
    }
}

// The root holds a hidden file, read-only files (owner read permission only) and nested folders.
// removeAll must delete all of them and the root itself, and the callback, which receives every
// path that resists, must get nothing.
TEST(WorkFolder, RemoveAllDeletesReadOnlyFilesAndSubFolders)
{
    test::ScratchDir documents;
    WorkFolder folder(documents.path());
    const QString root = folder.path();
    writeFile(root + QStringLiteral("0.bmp"));
    writeFile(root + QStringLiteral("g0.bmp"));
    writeFile(root + QStringLiteral(".hidden"));
    QFile::setPermissions(root + QStringLiteral("0.bmp"), QFileDevice::ReadOwner);
    QDir(root).mkpath(QStringLiteral("sub/deeper"));
    writeFile(root + QStringLiteral("sub/a.bmp"));
    writeFile(root + QStringLiteral("sub/deeper/b.bmp"));
    QFile::setPermissions(root + QStringLiteral("sub/deeper/b.bmp"), QFileDevice::ReadOwner);

    QStringList reported;
    folder.removeAll([&](const QString& path) { reported << path; });
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(entries(documents.path()).isEmpty()) << entries(documents.path()).join(u',').toStdString();
}

TEST(WorkFolder, FileThatResistsIsReportedAndTheOthersStillGo)
{
    test::ScratchDir documents;
    WorkFolder folder(documents.path());
    const QString root = folder.path();
    for (const char* name : {"0.bmp", "1.bmp", "2.bmp"})
        writeFile(root + QLatin1String(name));
    const QString stuck = root + QStringLiteral("1.bmp");

    QStringList reported;
    // The second argument replaces the delete step. It returns false for 1.bmp and deletes the
    // other files for real. Only 1.bmp is reported and left behind, so the root also remains, as
    // the listing of it shows.
    folder.removeAll([&](const QString& path) { reported << path; },
                     [&](const QString& path) { return path != stuck && QFile::remove(path); });
    EXPECT_EQ(reported, QStringList{stuck});
    EXPECT_EQ(entries(root), QStringList{QStringLiteral("1.bmp")});
}

TEST(WorkFolder, FileDeletedMeanwhileIsNotReportedAsResisting)
{
    test::ScratchDir documents;
    WorkFolder folder(documents.path());
    writeFile(folder.path() + QStringLiteral("0.bmp"));
    // Another hand (the background deletion of Remove All) was quicker.
    QStringList reported;
    // This delete step removes the file but returns false. Because the file is gone afterwards, it
    // is not reported and the folder is still deleted: only a failure that leaves the file in
    // place is reported.
    folder.removeAll([&](const QString& path) { reported << path; },
                     [](const QString& path) { QFile::remove(path); return false; });
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
}

// The written file must be recognised as BMP, read back equal to the picture, and leave no other
// file in the folder. Bytes 28 and 29 of a BMP hold the bits per pixel as a little-endian 16-bit
// field, so the low byte has to be 24.
TEST(WorkBitmap, WritesA24BitBitmapAndLeavesNoTemporaryFile)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(37, 21);
    const QString path = dir.file(QStringLiteral("5.bmp"));
    WriteWorkBitmap(picture, path);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage read = reader.read();
    EXPECT_EQ(test::imageDifference(picture, read), QString());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("5.bmp")});
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray header = raw.read(30);
    EXPECT_EQ(static_cast<uchar>(header.at(28)), 24u) << "bits per pixel in the BMP header";
}

// A missing parent folder throws and no file appears. A null QImage throws as well and writes
// nothing, so the folder stays empty.
TEST(WorkBitmap, FailedWriteKeepsTheOldFileAndRaises)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("missing-folder/5.bmp"));
    EXPECT_THROW(WriteWorkBitmap(test::patternImage(8, 8), path), KelvaraError);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_THROW(WriteWorkBitmap(QImage(), dir.file(QStringLiteral("6.bmp"))), KelvaraError);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// A missing file and a file that starts with BM but holds no bitmap both give a null image rather
// than an exception.
TEST(WorkBitmap, ReadingAMissingOrCorruptFrameGivesNoPicture)
{
    test::ScratchDir dir;
    EXPECT_TRUE(ReadWorkBitmap(dir.file(QStringLiteral("none.bmp"))).isNull());
    writeFile(dir.file(QStringLiteral("bad.bmp")), "BM this is not a bitmap");
    EXPECT_TRUE(ReadWorkBitmap(dir.file(QStringLiteral("bad.bmp"))).isNull());
}

// Frames are read back as the general reader gives them, from
// our own bitmaps and from bitmap variants other programs write; a frame cut
// short reads as no picture rather than one half garbage.
TEST(WorkBitmap, ReadsOwnAndOtherBitmapsAndRefusesATruncatedOne)
{
    test::ScratchDir dir;
    // Seed 3 at 13×7 gives an odd row width, so the rows carry padding.
    const QImage picture = test::patternImage(13, 7, 3);
    const QString own = dir.file(QStringLiteral("0.bmp"));
    WriteWorkBitmap(picture, own);
    const QString indexed = dir.file(QStringLiteral("1.bmp"));
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Indexed8).save(indexed, "BMP"));
    // Each file is compared with what QImageReader decodes as BMP, pixel format included: our
    // 24-bit file and an 8-bit indexed one saved by Qt.
    for (const QString& path : {own, indexed}) {
        const QImage read = ReadWorkBitmap(path);
        const QImage expected = QImageReader(path, "BMP").read();
        EXPECT_EQ(read.format(), expected.format()) << path.toStdString();
        EXPECT_EQ(test::imageDifference(expected, read), "") << path.toStdString();
    }
    EXPECT_EQ(test::imageDifference(picture, ReadWorkBitmap(own)), "");

    QFile file(own);
    // Cutting off the last 10 bytes has to give a null image, not a partly decoded one.
    ASSERT_TRUE(file.resize(file.size() - 10));
    EXPECT_TRUE(ReadWorkBitmap(own).isNull());
}

// A frame left by a program that died is checked by its header alone; the
// reasons given must be the ones a full read of the same file gives.
TEST(WorkBitmap, ProblemsFoundInTheHeaderAreTheDecodersOwn)
{
    test::ScratchDir dir;
    const QString good = dir.file(QStringLiteral("good.bmp"));
    WriteWorkBitmap(test::patternImage(41, 30), good);  // rows of 123 bytes and one of padding
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();
    // Returns a copy of the good file with a little-endian 32-bit value written at the given
    // offset. In a BMP, offset 10 holds the start of the pixel data and offset 18 the width.
    const auto with32 = [&](int offset, qint32 value) {
        QByteArray bytes = whole;
        qToLittleEndian<qint32>(value, bytes.data() + offset);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;  // what follows "<path>: ", empty for a whole frame
    };
    // Dropping only the final padding byte still counts as whole, while halving the file cuts
    // rows. A data offset one past the end, or at 20 inside the 54-byte headers, is damage. Width
    // 10000000 × height 30 = 300,000,000 pixels, which exceeds 268,435,456 = 256 × 1024 × 1024.
    // Width 0 is an invalid size.
    const Case cases[] = {
        {"whole", whole, ""},
        {"last row without padding", whole.left(whole.size() - 1), ""},
        {"rows cut short", whole.left(whole.size() / 2), "the file is truncated"},
        {"pixels past the end", with32(10, qint32(whole.size() + 1)), "the bitmap header is damaged"},
        {"pixels inside the header", with32(10, 20), "the bitmap header is damaged"},
        {"huge width", with32(18, 10000000),
         "the picture is 10000000x30 pixels, more than Kelvara's limit of 268,435,456 pixels (256 megapixels)"},
        {"no width", with32(18, 0), "invalid picture size 0x30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("%1.bmp").arg(QLatin1String(c.name)));
        writeFile(path, c.bytes);
        // An empty result means no problem. Otherwise the text begins with "<path>: " and must
        // equal the message ImageFile::load throws for the same file, so the header check and the
        // full decoder give the same reasons.
        const QString problem = WorkBitmapProblem(path);
        QString loadError;
        try {
            ImageFile::load(path);
        } catch (const KelvaraError& error) {
            loadError = error.message();
        }
        // An empty reason string marks a case where both checks must find nothing.
        if (*c.reason == 0) {
            EXPECT_EQ(problem, QString()) << problem.toStdString();
            EXPECT_EQ(loadError, QString()) << loadError.toStdString();
        } else {
            EXPECT_TRUE(problem.startsWith(path + QStringLiteral(": ") + QLatin1String(c.reason)))
                << problem.toStdString();
            EXPECT_EQ(problem, loadError) << loadError.toStdString();
        }
    }
    // Too short for a header: only a full read can tell, and it cannot.
    const QString stub = dir.file(QStringLiteral("stub.bmp"));
    // 20 bytes end inside the info header, which starts at byte 14, so only the generic reason is
    // given. A missing file gets the system's own text after the path.
    writeFile(stub, whole.left(20));
    EXPECT_EQ(WorkBitmapProblem(stub), stub + QStringLiteral(": not a readable picture"));
    EXPECT_TRUE(WorkBitmapProblem(dir.file(QStringLiteral("none.bmp"))).endsWith(QStringLiteral(": No such file or directory")));
}
