// kelvara-cli gif-transition: the nine frames of "Add" as 1.bmp ... 9.bmp,
// and clean refusals.
#include "gif/compose_gif_frame.h"
#include "gif/gif_transition.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Two pattern pictures of different sizes (30x20 PNG, 24x26 BMP) are saved into a scratch folder;
// out is the folder the tool writes its frames into.
struct Fixture {
    test::ScratchDir dir;
    QString a = dir.file(QStringLiteral("a.png"));
    QString b = dir.file(QStringLiteral("b.bmp"));
    QString out = dir.file(QStringLiteral("frames"));
    QImage pictureA = test::patternImage(30, 20, 1);
    QImage pictureB = test::patternImage(24, 26, 2);

    Fixture()
    {
        // EXPECT rather than ASSERT, so a failed save is reported without stopping the
        // constructor.
        EXPECT_TRUE(pictureA.save(a));
        EXPECT_TRUE(pictureB.save(b));
    }

    // Every run passes the subcommand and both pictures before the extra options.
    test::ToolResult run(const QStringList& extra) const
    {
        return test::runTool(test::cliPath(), QStringList{QStringLiteral("gif-transition"), a, b} + extra);
    }

    // Frames are named out/1.bmp, out/2.bmp and so on.
    QString frame(int i) const { return out + QStringLiteral("/%1.bmp").arg(i); }

    // Empty when the frame file is missing or cannot be opened.
    QByteArray bytes(int i) const
    {
        QFile file(frame(i));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the page's "Add" makes of the two pictures at (0, 0).
    std::vector<QImage> expected(QSize size, QColor background, GifTransitionKind kind) const
    {
        std::vector<QImage> frames;
        // Both pictures are placed at (0, 0) on canvases of the same size and background, then the
        // transition is generated with a fixed kind; copy() keeps each frame handed to the
        // callback.
        GenerateGifTransition(ComposeGifFrame(size, pictureA, background, QPoint(0, 0)),
                              ComposeGifFrame(size, pictureB, background, QPoint(0, 0)), background,
                              [kind] { return kind; }, [&](int, const QImage& frame) {
                                  frames.push_back(frame.copy());
                                  return true;
                              });
        return frames;
    }
};

} // namespace

TEST(GifTransitionCli, WritesTheNineFramesOfAdd)
{
    struct Case {
        QStringList options;
        QSize size;
        QColor background;
        GifTransitionKind kind;
    };
    const Case cases[] = {
        // Default canvas: the larger width and the larger height; white.
        {{"--kind", "9"}, QSize(30, 26), Qt::white, 9},
        {{"--kind", "22", "--size", "17x12", "--background", "102030"}, QSize(17, 12), QColor(0x10, 0x20, 0x30), 22},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Only --out-dir is added, so the size and background come from each case's options or the
        // defaults.
        const auto result = f.run(c.options + QStringList{"--out-dir", f.out});
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
        const std::vector<QImage> expected = f.expected(c.size, c.background, c.kind);
        for (int i = 1; i <= 9; ++i) {
            const QImage written(f.frame(i));
            ASSERT_EQ(written.size(), c.size) << f.frame(i).toStdString();
            // In a BMP, byte 28 is the low byte of the bits-per-pixel field (14-byte file header
            // plus 14 bytes into the info header), so 24 means 24-bit RGB.
            EXPECT_EQ(f.bytes(i).at(28), 24) << "bits per pixel";
            EXPECT_EQ(test::imageDifference(expected[size_t(i - 1)], written), "") << "frame " << i;
        }
        // No frame 0 or 10 is written, only 1 through 9.
        EXPECT_FALSE(QFile::exists(f.frame(0)));
        EXPECT_FALSE(QFile::exists(f.frame(10)));
    }
}

TEST(GifTransitionCli, RefusesBadInputAndExistingFrames)
{
    Fixture f;
    // The first run writes the frames, so the first case below finds 1.bmp already there.
    ASSERT_EQ(f.run({"--kind", "2", "--out-dir", f.out}).exitCode, 0);
    const QByteArray before = f.bytes(9);

    struct Case {
        QStringList arguments;
        const char* message;
        int exitCode = 1;   // 2: the command line itself is wrong
    };
    // Every case except the first passes --overwrite, so each one is refused only for the reason
    // it tests.
    const Case cases[] = {
        {{"--kind", "2", "--out-dir", f.out}, "1.bmp exists (use --overwrite)"},
        {{"--kind", "24", "--out-dir", f.out, "--overwrite"}, "--kind must be 0..23"},
        {{"--kind", "x", "--out-dir", f.out, "--overwrite"}, "'x' is not a valid integer value"},
        {{"--out-dir", f.out, "--overwrite"}, "needs A, B, --kind K and --out-dir DIR", 2},
        {{"--kind", "2", "--out-dir", f.out, "--background", "12345", "--overwrite"}, "--background must be RRGGBB"},
        {{"--kind", "2", "--out-dir", f.out, "--size", "0x5", "--overwrite"}, "--size must be WxH"},
        {{"--kind", "2", "--out-dir", f.out, "--bogus", "--overwrite"}, "unknown option --bogus", 2},
    };
    for (const Case& c : cases) {
        const auto result = f.run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.output.contains(c.message)) << result.output.toStdString();
    }
    // None of the refused runs changed the frames already written.
    EXPECT_EQ(f.bytes(9), before);

    const QString missing = f.dir.file(QStringLiteral("none.png"));
    // A missing input picture is refused with exit 1 and its path in the message, and nothing is
    // written into the new output folder.
    const auto result = test::runTool(test::cliPath(), {"gif-transition", f.a, missing, "--kind", "0", "--out-dir",
                                                        f.dir.file(QStringLiteral("other"))});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains((missing + QStringLiteral(": file not found")).toUtf8()))
        << result.output.toStdString();
    EXPECT_FALSE(QFile::exists(f.dir.file(QStringLiteral("other/1.bmp"))));
}

TEST(GifTransitionCli, HelpNamesEveryOptionAndTheEffects)
{
    const auto result = test::runTool(test::cliPath(), {"gif-transition", "--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The help text must name every option, at least one effect name and an example.
    for (const char* text : {"--kind", "--out-dir", "--background", "--size", "--overwrite", "CenterZoom2", "Example:"})
        EXPECT_TRUE(result.output.contains(text)) << text;
}
