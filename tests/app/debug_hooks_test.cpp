// kelvara --screenshot: the real program starts, pictures the window it is
// asked for and quits; a bad request says what is wrong and fails.
#include "test_support.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

struct ShotCase {
    const char* name;
    QStringList options; // besides --screenshot DIR/<name>.png
    int exitCode;
    const char* says; // part of the output, or empty
};

TEST(DebugHooks, ScreenshotSwitchPicturesTheAskedWindowOrSaysWhyNot)
{
    test::ScratchDir out;
    const ShotCase cases[] = {
        {"main", {"--demo-frames", "3", "--select", "1", "--page", "1"}, 0, ""},
        {"about", {"--window", "AboutForm"}, 0, ""},
        {"capture", {"--window", "VideoCapForm"}, 0, ""},   // made per use, through its menu command
        {"motion_detector", {"--window", "MotionDetForm"}, 0, ""},   // opened through its menu command
        {"nowhere", {"--window", "Nowhere"}, 1, "no window named Nowhere (there are AboutForm, Form1,"},
        {"bad_page", {"--page", "two"}, 2, "--page: 'two' is not a whole number"},
    };
    QSize mainSize;
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = out.file(QLatin1String(c.name) + QStringLiteral(".png"));
        const test::ToolResult result = test::runTool(test::programPath(),
                                                      c.options + QStringList{QStringLiteral("--screenshot"), picture});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(c.says)) << result.output.toStdString();
        const QImage saved(picture);
        EXPECT_EQ(saved.isNull(), c.exitCode != 0);
        if (mainSize.isEmpty()) {
            mainSize = saved.size();
        } else if (!saved.isNull()) {
            EXPECT_NE(saved.size(), mainSize) << "a picture of another window than the main one";
        }
    }
}

TEST(DebugHooks, AScreenshotThatCannotBeSavedNamesTheFile)
{
    test::ScratchDir out;
    const QString picture = out.file(QStringLiteral("missing/main.png"));
    const test::ToolResult result = test::runTool(test::programPath(), {QStringLiteral("--screenshot"), picture});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains((picture + QStringLiteral(": ")).toUtf8())) << result.output.toStdString();
}

} // namespace
