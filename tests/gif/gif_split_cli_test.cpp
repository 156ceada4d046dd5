// kelvara-cli gif-split: numbered files at each frame's own size, the base
// name from the GIF, and no overwriting without --overwrite.
#include "gif_bytes.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

TEST(GifSplitCli, WritesSixDigitNumberedFilesAndRefusesToOverwrite)
{
    test::ScratchDir dir;
    const QString gif = dir.file(QStringLiteral("walk.gif"));
    {
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gif_bytes::gif(120, 90, {{0, 0, 100, 80, 1, 3}, {0, 0, 120, 60, 2, 3}}));
    }
    const QStringList args = {QStringLiteral("gif-split"), gif, QStringLiteral("--out-dir"), dir.path(),
                              QStringLiteral("--format"), QStringLiteral("PNG")};
    const test::ToolResult first = test::runTool(test::cliPath(), args);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_EQ(QImage(dir.file(QStringLiteral("walk000001.png"))).size(), QSize(100, 80));
    EXPECT_EQ(QImage(dir.file(QStringLiteral("walk000002.png"))).size(), QSize(120, 60));
    const test::ToolResult again = test::runTool(test::cliPath(), args);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains("--overwrite"));
}
