// kelvara-cli answers --version and hands split-avi to kelvara-cli-split-avi
// and everything else to kelvara-cli-full: the front must load no library
// beyond the C++ runtime, the splitter's program none of the GUI and image
// libraries (loading them is most of a start-up), and what the front hands
// on must come back as the other program's own answer.
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString readelfDynamic(const QString& program)
{
    const test::ToolResult dynamic = test::runTool(QStringLiteral("readelf"), {"-d", program});
    EXPECT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
    return dynamic.output;
}

QString besideTheFront(const char* name)
{
    return QFileInfo(test::cliPath()).dir().filePath(QLatin1String(name));
}

TEST(CliPrograms, TheFrontLinksOnlyTheRuntimeAndTheSplitterNoGuiOrImageLibrary)
{
    const QString front = readelfDynamic(test::cliPath());
    for (const char* library : {"libQt6", "libav", "libMagick"})
        EXPECT_FALSE(front.contains(QLatin1String(library))) << library;

    const QString splitter = readelfDynamic(besideTheFront("kelvara-cli-split-avi"));
    ASSERT_TRUE(splitter.contains("libQt6Core")) << splitter.toStdString();
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libMagick"})
        EXPECT_FALSE(splitter.contains(QLatin1String(library))) << library;
}

TEST(CliPrograms, TheFrontHandsEachSubcommandToItsProgram)
{
    const struct {
        QStringList arguments;
        const char* program;
    } cases[] = {
        {{"help", "gif"}, "kelvara-cli-full"},
        {{"--man"}, "kelvara-cli-full"},
        {{"nonsense"}, "kelvara-cli-full"},
        {{"split-avi", "--help"}, "kelvara-cli-split-avi"},
        {{"split-avi", "/nonexistent/in.avi", "--video", "/nonexistent/v.avi"}, "kelvara-cli-split-avi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const test::ToolResult front = test::runTool(test::cliPath(), c.arguments);
        const test::ToolResult direct = test::runTool(besideTheFront(c.program), c.arguments);
        EXPECT_EQ(front.exitCode, direct.exitCode);
        EXPECT_EQ(front.output, direct.output);
        EXPECT_FALSE(front.output.isEmpty());
    }
    const test::ToolResult version = test::runTool(test::cliPath(), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.trimmed(), "kelvara-cli 7.7");
}

} // namespace
