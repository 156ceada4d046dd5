// kelvara-cli gif-split: numbered files of each frame as a browser shows it
// (composed on the screen), the base name from the GIF, and no overwriting
// without --overwrite.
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
    const QImage one(dir.file(QStringLiteral("walk000001.png")));
    const QImage two(dir.file(QStringLiteral("walk000002.png")));
    EXPECT_EQ(one.size(), QSize(120, 90));
    EXPECT_EQ(two.size(), QSize(120, 90));
    EXPECT_EQ(one.pixelColor(110, 85), gif_bytes::kPalette[0]); // the file's background
    EXPECT_EQ(two.pixelColor(5, 5), gif_bytes::kPalette[2]);
    EXPECT_EQ(two.pixelColor(5, 70), gif_bytes::kPalette[1]); // the first frame still shows below
    const test::ToolResult again = test::runTool(test::cliPath(), args);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains("--overwrite"));
}
