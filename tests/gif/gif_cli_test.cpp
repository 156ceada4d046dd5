// kelvara-cli gif: the same bytes as the save path for the same project, and
// clean refusals of bad input.
#include "gif/gif_save.h"
#include "gif_readers.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// An unreadable or missing file gives an empty array, so a missing output compares unequal to any
// expected GIF instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class GifCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Frames of different sizes: the default canvas is the largest width
        // by the largest height.
        a_ = scratch_.file("a.png");
        b_ = scratch_.file("b.bmp");
        c_ = scratch_.file("c.png");
        // Frames of 40x30, 25x50 and 10x10 give a default canvas of 40x50, the size the "defaults"
        // case expects.
        ASSERT_TRUE(test::patternImage(40, 30, 1).save(a_));
        ASSERT_TRUE(test::patternImage(25, 50, 2).save(b_));
        ASSERT_TRUE(test::patternImage(10, 10, 3).save(c_));
    }

    test::ToolResult gif(const QStringList& arguments)
    {
        // Puts the "gif" subcommand first, so callers pass only frame paths and options.
        return test::runTool(test::cliPath(), QStringList{"gif"} + arguments);
    }

    QByteArray expected(const GifSaveProject& project)
    {
        // The reference bytes come from the in-memory encoder, with each frame loaded as RGB888;
        // the tool's file must equal them byte for byte.
        GifMemorySink sink;
        EncodeGifProject(project, [](const QString& path) -> std::optional<QImage> {
            return QImage(path).convertToFormat(QImage::Format_RGB888);
        }, sink);
        return sink.bytes();
    }

    test::ScratchDir scratch_;
    QString a_, b_, c_;
};

TEST_F(GifCli, WritesTheBytesOfTheSavedProject)
{
    struct Case {
        const char* name;
        QStringList options;
        QSize size;
        QColor background;
        int delay;
        bool backward;
    };
    const Case cases[] = {
        {"defaults", {}, {40, 50}, Qt::white, 500, false},
        {"every option", {"--delay", "45", "--background", "1e90ff", "--size", "33x21", "--backward"},
         {33, 21}, QColor(0x1e, 0x90, 0xff), 45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = scratch_.file(QString(c.name) + ".gif");
        const test::ToolResult result = gif(QStringList{a_, b_, c_, "--out", out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
        GifSaveProject project;
        project.size = c.size;
        project.background = c.background;
        project.frameDelay = c.delay;
        project.backward = c.backward;
        for (const QString& frame : {a_, b_, c_})
            project.frames.push_back({frame, {0, 0}});
        EXPECT_TRUE(readAll(out) == expected(project));
        // Decoding with giflib also checks that the bytes form a valid GIF holding all three
        // frames.
        const auto decoded = gif_test::decodeWithGiflib(readAll(out));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->frames.size(), 3u);
    }
}

TEST_F(GifCli, RefusesBadInputWithoutWriting)
{
    const QString out = scratch_.file("out.gif");
    const QString existing = scratch_.file("existing.gif");
    const QString corrupt = scratch_.file("corrupt.png");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A PNG signature followed by text, so the file claims to be a PNG but cannot be decoded.
    file.write("\x89PNG\r\n\x1a\n this is not a picture");
    file.close();
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();

    struct Case {
        const char* name;
        QStringList arguments;
        const char* message;
        QString target;
        // Defaults to 1, a refused input.
        int exitCode = 1;   // 2: the command line itself is wrong
    };
    // Each message is text the output must contain: the allowed delay range, the failing file's
    // name, or the option at fault.
    const Case cases[] = {
        {"delay too short", {a_, "--out", out, "--delay", "39"}, "40...90000", out},
        {"delay too long", {a_, "--out", out, "--delay", "90001"}, "40...90000", out},
        {"missing frame", {a_, scratch_.file("nope.png"), "--out", out}, "nope.png", out},
        {"corrupt frame", {a_, corrupt, "--out", out}, "corrupt.png", out},
        {"bad size", {a_, "--out", out, "--size", "0x10"}, "--size", out},
        {"bad colour", {a_, "--out", out, "--background", "blue"}, "--background", out},
        {"existing output", {a_, "--out", existing}, "--overwrite", existing},
        {"no frames", {"--out", out}, "FRAME", out, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ToolResult result = gif(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output.toStdString();
        // The pre-existing file must keep its contents, and every other target must not be created
        // at all.
        if (c.target == existing)
            EXPECT_EQ(readAll(existing), QByteArray("keep me"));
        else
            EXPECT_FALSE(QFileInfo::exists(c.target));
    }
    // After all the refusals, --overwrite lets the same command replace the existing file with a
    // real GIF.
    const test::ToolResult replaced = gif({a_, "--out", existing, "--overwrite"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.output.toStdString();
    EXPECT_TRUE(readAll(existing).startsWith("GIF89a"));
}

} // namespace
