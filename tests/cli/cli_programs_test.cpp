// kelvara-cli runs --version and split-avi itself and hands everything else
// to kelvara-cli-full: the front program must stay free of the GUI and image
// libraries (loading them is most of its start-up), and what it hands on
// must come back as the full program's own answer.
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(CliPrograms, FrontProgramLinksNoGuiOrImageLibraryAndHandsTheRestOn)
{
    const test::ToolResult dynamic = test::runTool(QStringLiteral("readelf"), {"-d", test::cliPath()});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
    ASSERT_TRUE(dynamic.output.contains("libQt6Core")) << dynamic.output.toStdString();
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libMagick"})
        EXPECT_FALSE(dynamic.output.contains(library)) << library;

    const QString full = QFileInfo(test::cliPath()).dir().filePath(QStringLiteral("kelvara-cli-full"));
    for (const QStringList& arguments : {QStringList{"help", "gif"}, QStringList{"--man"}, QStringList{"nonsense"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const test::ToolResult front = test::runTool(test::cliPath(), arguments);
        const test::ToolResult direct = test::runTool(full, arguments);
        EXPECT_EQ(front.exitCode, direct.exitCode);
        EXPECT_EQ(front.output, direct.output);
        EXPECT_FALSE(front.output.isEmpty());
    }
}
