// Disposed files leave their names at once and are deleted in the
// background; nothing else in the folder is touched.
#include "platform/file_disposal.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(FileDisposal, NamesAreFreeAtOnceAndTheFilesGoInTheBackground)
{
    test::ScratchDir dir;
    QStringList paths;
    for (int i = 0; i < 200; ++i) {  // several jobs' worth
        paths << dir.file(QStringLiteral("%1.bmp").arg(i));
        QFile file(paths.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("frame");
    }
    QFile keep(dir.file(QStringLiteral("keep.bmp")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    FileDisposal disposal;
    disposal.dispose(paths + QStringList{dir.file(QStringLiteral("missing.bmp"))});
    for (const QString& path : paths)
        ASSERT_FALSE(QFile::exists(path)) << path.toStdString();
    // The name can be used again before the background deletion is done.
    QFile reused(paths.front());
    ASSERT_TRUE(reused.open(QIODevice::WriteOnly));
    reused.write("new");
    reused.close();

    disposal.wait();
    EXPECT_EQ(everything(dir.path()), (QStringList{"0.bmp", "keep.bmp"}));
    QFile check(paths.front());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("new"));
}

} // namespace
