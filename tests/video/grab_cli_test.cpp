// kelvara-cli grab against indexed clips: the right frames under the right names.
#include "../platform/media/media_fixtures.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QStringList listed(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class GrabCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        clip = dir.file("Clip.AVI");
        ASSERT_FALSE(fixtures::makeIndexedClip(clip, fixtures::clipKinds().front()).isEmpty());
    }
    test::ToolResult grab(const QStringList& arguments)
    {
        return test::runTool(test::cliPath(), QStringList{"grab", clip, "--out-dir", dir.file("out")} + arguments);
    }

    test::ScratchDir dir;
    QString clip;
};

TEST_F(GrabCli, TimeRangeWritesOneFilePerSampleNamedByItsPosition)
{
    const test::ToolResult result = grab({"--in", "1", "--out", "3", "--every", "0.5", "--format", "PNG"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList expected{"Clip_AVI_00-00-01-00.PNG", "Clip_AVI_00-00-01-50.PNG", "Clip_AVI_00-00-02-00.PNG",
                               "Clip_AVI_00-00-02-50.PNG", "Clip_AVI_00-00-03-00.PNG"};
    ASSERT_EQ(listed(dir.file("out")), expected);
    const int frames[] = {25, 37, 50, 62, 75};
    for (int i = 0; i < expected.size(); ++i) {
        const QImage picture(dir.file("out/" + expected[i]), "png");
        EXPECT_EQ(fixtures::frameIndexOf(picture), frames[i]) << expected[i].toStdString();
    }
}

TEST_F(GrabCli, FrameRangeUsesTheAviFrameNumbers)
{
    const test::ToolResult result = grab({"--in-frame", "1", "--out-frame", "10", "--every-frames", "3", "--stamp", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(listed(dir.file("out")),
              (QStringList{"Clip_AVI_1.bmp", "Clip_AVI_10.bmp", "Clip_AVI_4.bmp", "Clip_AVI_7.bmp"}));
    EXPECT_EQ(fixtures::frameIndexOf(QImage(dir.file("out/Clip_AVI_7.bmp"))), 7);
}

TEST_F(GrabCli, RefusesBadRangesAndExistingFiles)
{
    struct Case { QStringList arguments; const char* message; };
    const Case cases[] = {
        {{"--in", "1", "--out", "8", "--every", "1"}, "Define position correctly please."},  // out = duration
        {{"--in", "3", "--out", "3", "--every", "1"}, "Define position correctly please."},
        {{"--in", "1", "--out", "2"}, "give either"},
        {{"--in", "x", "--out", "2", "--every", "1"}, "not a number"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = grab(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output.toStdString();
    }
    ASSERT_EQ(grab({"--in", "1", "--out", "2", "--every", "1"}).exitCode, 0);
    const test::ToolResult again = grab({"--in", "0", "--out", "2", "--every", "1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains("exists (use --overwrite)"));
    EXPECT_FALSE(QFile::exists(dir.file("out/Clip_AVI_00-00-00-00.bmp"))); // nothing written before the refusal
    EXPECT_EQ(grab({"--in", "0", "--out", "2", "--every", "1", "--overwrite"}).exitCode, 0);
}

TEST_F(GrabCli, UnreadableVideosFailWithAMessage)
{
    QFile text(dir.file("notes.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video");
    text.close();
    const test::ToolResult result = test::runTool(
        test::cliPath(), {"grab", dir.file("notes.avi"), "--out-dir", dir.file("out"), "--in", "0", "--out", "1", "--every", "1"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("notes.avi")) << result.output.toStdString();
    const test::ToolResult frames = test::runTool(
        test::cliPath(), {"grab", clip + ".mov", "--out-dir", dir.file("out"), "--in-frame", "1", "--out-frame", "2", "--every-frames", "1"});
    EXPECT_EQ(frames.exitCode, 1);
}

} // namespace
