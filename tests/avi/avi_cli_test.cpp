// kelvara-cli avi: the slide show written through the same composition as the
// AVI Creator's "Write AVI", its exit statuses and its refusal to overwrite.
#include "avi_writer_probe.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using avitest::probeStream;

// Each test builds its own scratch folder holding two 64×48 slides and an output path, so runs
// never see another test's files.
struct Fixture {
    test::ScratchDir dir;
    QStringList slides;
    // Members are initialised in declaration order, so `dir` already exists when this line asks it
    // for a path; moving `out` above `dir` would call into an unconstructed folder.
    QString out = dir.file("show.avi");

    Fixture()
    {
        for (int i = 0; i < 2; ++i) {
            // Seeds 1 and 2 give the two slides different patterns, so the frames of a transition
            // between them differ from either slide.
            slides << dir.file(QStringLiteral("s%1.png").arg(i));
            EXPECT_TRUE(test::patternImage(64, 48, quint32(i + 1)).save(slides.back()));
        }
    }

    test::ToolResult run(const QStringList& options) const
    {
        // The slides always come before the options, so an extra path at the start of `options`
        // becomes a third slide rather than an option value.
        return test::runTool(test::cliPath(), QStringList{"avi"} + slides + options);
    }
};

// An unreadable or absent file yields an empty array, which never equals "old content", so a
// deleted file fails the comparison just as a changed one does.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AviCli, WritesTheSlideShowWithTheGivenSettings)
{
    Fixture f;
    // Slide 0's effect enters it from the background: 1 + 9 steps + 11 frames
    // alone, twice, at 10 fps.
    auto result = f.run({"--out", f.out, "--size", "64x48", "--fps", "10", "--effect", "1", "--codec", "MJPG"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The tool reports done and total frames, and both must be 42 for a run that was not stopped.
    EXPECT_TRUE(result.output.contains("avi: 42 of 42 frames")) << result.output.toStdString();
    QJsonObject stream = probeStream(f.out);
    EXPECT_EQ(stream.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "42");
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "10/1");
    EXPECT_EQ(stream.value("width").toInt(), 64);

    // The defaults: 16 fps, no effect, 2 s, uncompressed; then an MP4.
    result = f.run({"--out", f.out, "--size", "32x24", "--overwrite"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    stream = probeStream(f.out);
    EXPECT_EQ(stream.value("codec_name").toString(), "rawvideo");
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "64");
    EXPECT_EQ(stream.value("width").toInt(), 32);

    const QString mp4 = f.dir.file("show.mp4");
    // No --codec is given here, yet the .mp4 name still yields an H.264 stream; at 16 fps 1.5 s is
    // 24 frames and 0.5 s is 8, so the transition rule gives 24 + 1 = 25 per slide.
    result = f.run({"--out", mp4, "--size", "64x48", "--effect", "random", "--duration", "1.5", "--transition", "0.5"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    stream = probeStream(mp4);
    EXPECT_EQ(stream.value("codec_name").toString(), "h264");
    EXPECT_EQ(stream.value("nb_read_packets").toString(), "50");   // (1 + 7 + 17) × 2 at 16 fps
}

TEST(AviCli, UsageErrorsAndRefusals)
{
    Fixture f;
    // --help succeeds with exit status 0 even though it names no slides, output or size.
    const auto help = test::runTool(test::cliPath(), {"avi", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("--transition S")) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains("Example:"));

    const QStringList usage[] = {
        {"--out", f.out},                                         // no size
        {"--size", "64x48"},                                      // no output
        {"--out", f.out, "--size", "64x0"},
        {"--out", f.out, "--size", "64x48", "--effect", "160"},
        {"--out", f.out, "--size", "64x48", "--fps", "0.5"},
        {"--out", f.out, "--size", "64x48", "--quality", "Best"},
        {"--out", f.out, "--size", "64x48", "--duration", "2,5"},
        {"--out", f.out, "--size", "64x48", "--shuffle"},
    };
    // Each malformed command must fail with status 2 before anything is written, so the output
    // file must still not exist after every case.
    for (const QStringList& args : usage) {
        const auto result = f.run(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString() << "\n" << result.output.toStdString();
        EXPECT_FALSE(QFile::exists(f.out));
    }

    // A file already sits at the output path, so each refusal below can be checked to leave it
    // byte for byte as it was.
    QFile old(f.out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    // `missing` is prepended to the arguments, so it becomes a third slide that the tool must look
    // for before it writes anything.
    const QString missing = f.dir.file("missing.png");
    const struct {
        QStringList args;
        QByteArray message;
    } refused[] = {
        {{"--out", f.out, "--size", "64x48"}, f.out.toUtf8() + " exists (use --overwrite)"},
        {{missing, "--out", f.out, "--size", "64x48", "--overwrite"}, missing.toUtf8() + ": file not found"},
        {{"--out", f.out, "--size", "64x48", "--codec", "ZZZZ", "--overwrite"}, "No compressor for ZZZZ available"},
    };
    // Refusals exit with 1, not the usage status 2, and print exactly one line prefixed with the
    // tool's name.
    for (const auto& c : refused) {
        const auto result = f.run(c.args);
        EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
        EXPECT_EQ(result.output, "kelvara-cli: " + c.message + "\n");
        EXPECT_EQ(contentOf(f.out), "old content");
    }
}
