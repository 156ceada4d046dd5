// kelvara-cli transition: the frames of one transition as BMP files.
#include "transitions/transition_engine.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Members are initialised in declaration order, so dir must stay first: a, b and out are paths
// inside it. B is narrower and taller than A, so the command has to fit it onto A's 30 x 20 frame.
struct Fixture {
    test::ScratchDir dir;
    QString a = dir.file(QStringLiteral("a.png"));
    QString b = dir.file(QStringLiteral("b.png"));
    QString out = dir.file(QStringLiteral("frames"));
    QImage pictureA = test::patternImage(30, 20, 1);
    QImage pictureB = test::patternImage(24, 26, 2); // smaller width, taller: drawn at (0, 0), cut at A's size

    Fixture()
    {
        EXPECT_TRUE(pictureA.save(a));
        EXPECT_TRUE(pictureB.save(b));
    }

    // Each call starts a new process with the arguments transition, A and B, then the extras,
    // under runTool's default time limit.
    test::ToolResult run(const QStringList& extra) const
    {
        return test::runTool(test::cliPath(), QStringList{QStringLiteral("transition"), a, b} + extra);
    }
};

} // namespace

TEST(TransitionCli, WritesEveryStepAsTheEngineRendersIt)
{
    Fixture f;
    const auto result = f.run({"--kind", "1", "--steps", "3", "--out-dir", f.out, "--background", "102030"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    TransitionEngine engine;
    engine.Resize(30, 20);
    // The engine gets the --background value 102030 with full alpha and works at A's size, so each
    // of its steps should match the matching file in colour.
    engine.BeginTransition(&f.pictureA, f.pictureB, 0xff102030);
    for (int a = 1; a <= 3; ++a) {
        engine.RenderTransitionStep(a, 3, 1);
        // Frames are named from 0001.bmp upward. This pattern spells only single-digit steps,
        // which is enough for three.
        const QString name = f.out + QStringLiteral("/000%1.bmp").arg(a);
        const QImage frame(name);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A BMP starts with the bytes BM, and byte 28 is the low byte of its bits-per-pixel field.
        const QByteArray header = file.read(30);
        EXPECT_EQ(header.left(2), "BM");
        EXPECT_EQ(header.at(28), 24) << "bits per pixel";
        EXPECT_EQ(test::imageDifference(engine.TransitionImage, frame), "") << "step " << a;
    }
    // Exactly --steps frames are written. Column 27 lies beyond B's 24 pixels, so the last frame
    // shows the background there.
    EXPECT_FALSE(QFile::exists(f.out + QStringLiteral("/0004.bmp")));
    // The last frame of a cross fade is B on the background.
    EXPECT_EQ(QImage(f.out + QStringLiteral("/0003.bmp")).pixel(27, 5), 0xff102030u);
}

TEST(TransitionCli, RefusesBadInputAndExistingFrames)
{
    Fixture f;
    ASSERT_EQ(f.run({"--kind", "5", "--steps", "2", "--out-dir", f.out}).exitCode, 0);
    // These are the second frame's bytes, kept so the test can show later that no refused run
    // touched the file.
    const QByteArray before = [&] {
        QFile file(f.out + QStringLiteral("/0002.bmp"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();

    // Value errors exit with 1: existing frames without --overwrite, a negative or non-numeric
    // kind, zero steps, and a five-digit background.
    const QStringList bad[] = {
        {"--kind", "5", "--steps", "2", "--out-dir", f.out},                 // frames exist
        {"--kind", "-1", "--steps", "2", "--out-dir", f.out, "--overwrite"},
        {"--kind", "x", "--steps", "2", "--out-dir", f.out, "--overwrite"},
        {"--kind", "5", "--steps", "0", "--out-dir", f.out, "--overwrite"},
        {"--kind", "5", "--steps", "2", "--out-dir", f.out, "--background", "12345", "--overwrite"},
    };
    for (const QStringList& args : bad) {
        const auto result = f.run(args);
        EXPECT_EQ(result.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(result.output.contains("kelvara-cli:")) << result.output.toStdString();
    }
    // A missing --steps is a usage error and exits with 2 instead.
    const auto noSteps = f.run({"--kind", "5", "--out-dir", f.out, "--overwrite"});
    EXPECT_EQ(noSteps.exitCode, 2) << noSteps.output.toStdString();
    EXPECT_TRUE(noSteps.output.contains("--steps is required"));
    const auto missing = test::runTool(test::cliPath(), {"transition", f.a, f.dir.file("none.png"), "--kind", "1",
                                                         "--steps", "2", "--out-dir", f.dir.file("other")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFile::exists(f.dir.file("other/0001.bmp")));

    QFile file(f.out + QStringLiteral("/0002.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // With --overwrite the same folder is accepted, so the refusals above come from the arguments.
    EXPECT_EQ(f.run({"--kind", "9", "--steps", "2", "--out-dir", f.out, "--overwrite"}).exitCode, 0);
}
