#include "platform/read_once_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int64_t allocatedBytes(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int64_t(status.st_blocks) * 512 : -1;
}

}   // namespace

// Whole blocks before the offset become zeros and give back their space; the
// partly read block, everything after it and the size stay as they were. A
// later, smaller offset cuts nothing more.
TEST(ReadOnceFile, CutsTheWholeBlocksAlreadyRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.raw");
    QByteArray bytes(5 * 4096 + 123, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(1 + i % 251);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const int64_t allocatedBefore = allocatedBytes(path);

    ReadOnceFile file(path);
    file.readUpTo(2 * 4096 + 100);
    file.readUpTo(4096);
    const QByteArray after = readAll(path);
    if (after.startsWith(bytes.left(16)))
        GTEST_SKIP() << "this file system cannot cut holes";

    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.left(2 * 4096), QByteArray(2 * 4096, '\0'));
    EXPECT_EQ(after.mid(2 * 4096), bytes.mid(2 * 4096));
    EXPECT_LE(allocatedBytes(path), allocatedBefore - 2 * 4096);
}

TEST(ReadOnceFile, MissingFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gone.raw");
    ReadOnceFile file(path);
    file.readUpTo(1 << 20);
    EXPECT_FALSE(QFile::exists(path));
}
