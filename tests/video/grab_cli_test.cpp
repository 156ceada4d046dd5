// kelvara-cli grab against indexed clips: the right frames under the right names.
#include "../platform/media/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Returns only regular files, sorted by name as plain text, so the tests compare against exact
// ordered lists; frame names are not zero-padded, so "Clip_AVI_10.bmp" sorts before
// "Clip_AVI_4.bmp".
QStringList listed(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each test gets its own scratch folder holding one indexed clip, and every grab run writes into
// the same "out" folder inside it. Later runs in one test therefore see the files of earlier ones,
// which the refusal of existing files relies on.
class GrabCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The upper-case extension carries into the output names: the dot becomes an underscore
        // and the case is kept, giving "Clip_AVI_…".
        clip = dir.file("Clip.AVI");
        // A non-empty returned path is taken as success; ASSERT in SetUp ends the test before any
        // grab runs against a clip that was not made.
        ASSERT_FALSE(fixtures::makeIndexedClip(clip, fixtures::clipKinds().front()).isEmpty());
    }
    test::ToolResult grab(const QStringList& arguments)
    {
        // The clip and the output folder always come first; each test adds only its range and
        // format options.
        return test::runTool(test::cliPath(), QStringList{"grab", clip, "--out-dir", dir.file("out")} + arguments);
    }

    test::ScratchDir dir;
    QString clip;
};

TEST_F(GrabCli, TimeRangeWritesOneFilePerSampleNamedByItsPosition)
{
    // 1 s to 3 s every 0.5 s gives five samples: 1.0, 1.5, 2.0, 2.5 and 3.0 s.
    const test::ToolResult result = grab({"--in", "1", "--out", "3", "--every", "0.5", "--format", "PNG"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    // Time names carry hh-mm-ss-hundredths, so 1.5 s becomes 00-00-01-50; the extension keeps the
    // case given to --format.
    const QStringList expected{"Clip_AVI_00-00-01-00.PNG", "Clip_AVI_00-00-01-50.PNG", "Clip_AVI_00-00-02-00.PNG",
                               "Clip_AVI_00-00-02-50.PNG", "Clip_AVI_00-00-03-00.PNG"};
    ASSERT_EQ(listed(dir.file("out")), expected);
    // These are the sample times times 25, truncated: 1.5 s gives 37.5, so frame 37, the frame
    // already showing at that time.
    const int frames[] = {25, 37, 50, 62, 75};
    for (int i = 0; i < expected.size(); ++i) {
        // The format is named outright, since the file's extension is upper-case.
        const QImage picture(dir.file("out/" + expected[i]), "png");
        EXPECT_EQ(fixtures::frameIndexOf(picture), frames[i]) << expected[i].toStdString();
    }
}

TEST_F(GrabCli, FrameRangeUsesTheAviFrameNumbers)
{
    // Frames 1 to 10 every 3 give frames 1, 4, 7 and 10. With no --format the pictures are
    // lower-case .bmp, named by the bare frame number.
    const test::ToolResult result = grab({"--in-frame", "1", "--out-frame", "10", "--every-frames", "3", "--stamp", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(listed(dir.file("out")),
              (QStringList{"Clip_AVI_1.bmp", "Clip_AVI_10.bmp", "Clip_AVI_4.bmp", "Clip_AVI_7.bmp"}));
    // One picture's content is enough here to show the frame number in the name is the frame in
    // the file.
    EXPECT_EQ(fixtures::frameIndexOf(QImage(dir.file("out/Clip_AVI_7.bmp"))), 7);
}

// The frame a written file's name promises: the number itself in Frame
// format, the frame shown at the named time (hundredths) in Time format.
int namedFrame(const QString& fileName, int64_t rateNum, int64_t rateDen)
{
    // Only .bmp names are matched, so every case using this check leaves the format at its
    // default.
    static const QRegularExpression time(QStringLiteral("_(\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d\\d)\\.bmp$"));
    static const QRegularExpression frame(QStringLiteral("_(\\d+)\\.bmp$"));
    if (const QRegularExpressionMatch m = time.match(fileName); m.hasMatch()) {
        // For "_00-00-01-50.bmp": (0 * 60 + 0) * 60 + 1 = 1 s, times 100 plus 50 gives 150
        // hundredths.
        const int64_t hundredths
            = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 100
            + m.captured(4).toLongLong();
        // Truncating picks the frame already showing at that time: 150 hundredths at 30000/1001 is
        // 4,500,000 / 100,100 = 44.96, so frame 44. The clock start of the late clips plays no
        // part, so a time in a name counts from the first frame.
        return int(hundredths * rateNum / (100 * rateDen));
    }
    const QRegularExpressionMatch m = frame.match(fileName);
    // A name of neither shape gives -1.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every file holds the frame its name promises, one file per sample, at
// rates whose frames do not fall on whole 100 ns units, in a program stream
// whose clock starts at 0.54 s, and in an AVI cut short whose header still
// counts 10 frames: what exists is written, and the shortfall is an error.
TEST(GrabCliNames, EveryFileHoldsTheFrameItsNameSays)
{
    test::ScratchDir dir;
    const auto& kinds = fixtures::clipKinds();
    // kind indexes clipKinds(); rate goes to the fixture as text while num and den give the same
    // rate as numbers for namedFrame; start is the stream clock's start in seconds; cut makes a
    // truncated MJPEG AVI instead.
    struct Clip { const char* name; size_t kind; const char* rate; int64_t num, den; const char* start; bool cut = false; };
    const Clip clips[] = {
        {"ntsc.avi", 0, "30000/1001", 30000, 1001, "0"},
        {"pal.avi", 0, "25", 25, 1, "0"},
        {"late.mpg", 1, "25", 25, 1, "0.54"},
        {"late.dat", 2, "30000/1001", 30000, 1001, "0.54"},
        {"late.mov", 4, "30000/1001", 30000, 1001, "0.54"},
        {"cut.avi", 0, "25", 25, 1, "0", true},
    };
    // `failure`: the message of a run that must end in an error.
    struct Case { size_t clip; QStringList arguments; int samples; const char* failure = nullptr; };
    // Sample counts follow from the range: frames 3 to 57 every 6 is (57 - 3) / 6 + 1 = 10; 0 to
    // 0.5 s every 0.04 s is 13 samples, the last at 0.48 s, because 0.52 s is past --out. In the
    // failing cut.avi cases the count is what was written before the video ran out: frames 0–5, or
    // frames 1 and 5 of 1, 5 and 9.
    const Case cases[] = {
        {0, {"--in-frame", "0", "--out-frame", "50", "--every-frames", "1"}, 51},
        {0, {"--in-frame", "3", "--out-frame", "57", "--every-frames", "6"}, 10},
        {0, {"--in", "1", "--out", "1.9", "--every", "0.1"}, 10},
        {0, {"--in", "0", "--out", "0.5", "--every", "0.1"}, 6}, // 0.1 s is 0.1 ms before frame 3
        {1, {"--in-frame", "0", "--out-frame", "49", "--every-frames", "7"}, 8},
        {1, {"--in", "0", "--out", "1.96", "--every", "0.04"}, 50},
        {2, {"--in", "1", "--out", "2.2", "--every", "0.4"}, 4},
        {2, {"--in", "0", "--out", "0.5", "--every", "0.04"}, 13},
        {3, {"--in", "1", "--out", "1.6", "--every", "0.1"}, 7},
        {4, {"--in", "0.2", "--out", "1.8", "--every", "0.2"}, 9},
        {5, {"--in-frame", "0", "--out-frame", "4", "--every-frames", "1"}, 5},
        {5, {"--in-frame", "0", "--out-frame", "9", "--every-frames", "1"}, 6,
         "cut.avi: the video ends at frame 5; frames 6–9 were not written"},
        {5, {"--in-frame", "1", "--out-frame", "9", "--every-frames", "4"}, 2,
         "cut.avi: the video ends at frame 5; frame 9 was not written"},
    };
    std::vector<QString> paths;
    // paths follows the order of clips, so Case::clip indexes both arrays.
    for (const Clip& clip : clips)
        paths.push_back(clip.cut ? fixtures::makeMjpegClip(dir.file(clip.name), "yuvj420p", true)
                                 : fixtures::makeIndexedClipAt(dir.file(clip.name), kinds[clip.kind], 60, clip.rate,
                                                               clip.start));
    int run = 0;
    for (const Case& c : cases) {
        const Clip& clip = clips[c.clip];
        // Each case writes into a folder of its own (out0, out1, …), so files of one case are
        // never counted in another.
        const QString out = dir.file(QStringLiteral("out%1").arg(run++));
        const test::ToolResult result
            = test::runTool(test::cliPath(), QStringList{"grab", paths[c.clip], "--out-dir", out} + c.arguments);
        const std::string what = std::string(clip.name) + " " + c.arguments.join(' ').toStdString();
        // Exit code 1 is expected exactly when a failure message is given; ASSERT stops here, so
        // the file checks below never run after an unexpected exit code.
        ASSERT_EQ(result.exitCode, c.failure ? 1 : 0) << what << result.output.toStdString();
        if (c.failure)
            EXPECT_TRUE(result.output.contains(c.failure)) << what << result.output.toStdString();
        const QStringList written = listed(out);
        // In a failing case this still holds: the frames that exist were written before the error.
        EXPECT_EQ(written.size(), c.samples) << what; // no name written twice
        // Each picture's decoded frame index must match the frame its name promises at that clip's
        // own rate.
        for (const QString& name : written)
            EXPECT_EQ(fixtures::frameIndexOf(QImage(out + '/' + name)), namedFrame(name, clip.num, clip.den))
                << what << " " << name.toStdString();
    }
}

TEST_F(GrabCli, RefusesStepsThatRepeatNamesOrNeverEnd)
{
    struct Case { QStringList arguments; const char* message; };
    // 0.001 s collides in names that only carry hundredths. 0.0000001 s is one 100 ns unit, giving
    // 7 / 0.0000001 + 1 = 70,000,001 samples. 0.00000001 s is finer than one unit and is not
    // accepted as a number of seconds at all.
    const Case cases[] = {
        {{"--in", "1", "--out", "1.1", "--every", "0.001"}, "Clip.AVI: a step below 0.01 s gives several frames the same name"},
        {{"--in", "0", "--out", "7", "--every", "0.0000001"}, "Clip.AVI: the step gives 70000001 samples, more than 1000000"},
        {{"--in", "0", "--out", "7", "--every", "0.00000001"}, "'0.00000001' is not a number of seconds"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = grab(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output.toStdString();
    }
    // The folder may exist, but no refused run may leave a file in it.
    EXPECT_FALSE(QDir(dir.file("out")).exists() && !listed(dir.file("out")).isEmpty());
    // Exactly 0.01 s apart, every name is its own.
    ASSERT_EQ(grab({"--in", "1", "--out", "1.1", "--every", "0.01"}).exitCode, 0);
    EXPECT_EQ(listed(dir.file("out")).size(), 11);
}

TEST_F(GrabCli, RefusesBadRangesAndExistingFiles)
{
    struct Case { QStringList arguments; const char* message; };
    const Case cases[] = {
        {{"--in", "1", "--out", "8", "--every", "1"}, "Clip.AVI: --out must lie before the end of the video (8 s)"},
        {{"--in", "3", "--out", "3", "--every", "1"}, "Clip.AVI: --in must be before --out"},
        {{"--in", "1", "--out", "3", "--every", "0"}, "Clip.AVI: --every must be above 0"},
        {{"--in-frame", "5", "--out-frame", "200", "--every-frames", "1"}, "Clip.AVI: --out-frame must lie before the end of the video (200 frames)"},
        {{"--in", "1", "--out", "2"}, "give either"},
        {{"--in", "x", "--out", "2", "--every", "1"}, "not a number"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = grab(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.output.contains(c.message)) << result.output.toStdString();
    }
    // Writes 00-00-01-00 and 00-00-02-00 into the shared out folder.
    ASSERT_EQ(grab({"--in", "1", "--out", "2", "--every", "1"}).exitCode, 0);
    // This run would also write 00-00-01-00 and 00-00-02-00, which already exist, so it is
    // refused; 00-00-00-00 staying absent shows the check covers every name before the first
    // write.
    const test::ToolResult again = grab({"--in", "0", "--out", "2", "--every", "1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains("exists (use --overwrite)"));
    EXPECT_FALSE(QFile::exists(dir.file("out/Clip_AVI_00-00-00-00.bmp"))); // nothing written before the refusal
    // With --overwrite the same request succeeds over the existing files.
    EXPECT_EQ(grab({"--in", "0", "--out", "2", "--every", "1", "--overwrite"}).exitCode, 0);
}

// Sets an environment variable for the tool runs of one scope.
class ScopedVariable {
public:
    // The old value is read before the new one is set, so the destructor can put it back; copying
    // is deleted so only one object restores the variable.
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable() { qputenv(name_, old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the one use passes a string
    // literal.
    const char* name_;
    QByteArray old_;
};

// What the library says about pictures (the scaler's note on full-range
// formats, the JPEG decoder's "EOI missing, emulating" on a damaged one) is
// its own business: a quiet grab prints nothing, and the frames still come.
// Asked for with KELVARA_FFMPEG_LOG=1, the library's lines do reach the terminal.
TEST(GrabCliOutput, LibraryLogStaysOffTheTerminalUnlessAskedFor)
{
    struct Case {
        const char* name;
        const char* pixelFormat;
        bool cutShort;
        const char* askedForLine;   // what the library says with its log on
    };
    // Only the damaged clip names a line to look for, so only that case is run a second time with
    // the log on.
    const Case cases[] = {
        {"yuvj422p", "yuvj422p", false, nullptr},
        {"yuvj420p", "yuvj420p", false, nullptr},
        {"damaged", "yuvj420p", true, "EOI missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const QString clip = fixtures::makeMjpegClip(dir.file("camera.avi"), c.pixelFormat, c.cutShort);
        ASSERT_FALSE(clip.isEmpty());
        // Frames 0, 2 and 4 are taken. --overwrite lets the second run with the log on write over
        // the files of the first.
        const QStringList arguments{"grab", clip, "--out-dir", dir.file("out"), "--in-frame", "0", "--out-frame", "4",
                                    "--every-frames", "2", "--quiet", "--overwrite"};
        const test::ToolResult result = test::runTool(test::cliPath(), arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
        // The whole output must be empty, not just free of library lines.
        EXPECT_EQ(result.output, "") << result.output.toStdString();
        EXPECT_EQ(fixtures::frameIndexOf(QImage(dir.file("out/camera_avi_0.bmp"))), 0);
        // Frame 4 is only checked to exist: on the damaged clip its file still has to come out.
        EXPECT_TRUE(QFile::exists(dir.file("out/camera_avi_4.bmp")));
        if (!c.askedForLine)
            continue;
        // The variable is restored when this loop iteration ends.
        const ScopedVariable logOn("KELVARA_FFMPEG_LOG", "1");
        const test::ToolResult verbose = test::runTool(test::cliPath(), arguments);
        EXPECT_EQ(verbose.exitCode, 0);
        EXPECT_TRUE(verbose.output.contains(c.askedForLine)) << verbose.output.toStdString();
    }
}

TEST_F(GrabCli, UnreadableVideosFailWithAMessage)
{
    // A text file with a video extension must fail with its own name in the message, not crash or
    // write frames.
    QFile text(dir.file("notes.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video");
    text.close();
    const test::ToolResult result = test::runTool(
        test::cliPath(), {"grab", dir.file("notes.avi"), "--out-dir", dir.file("out"), "--in", "0", "--out", "1", "--every", "1"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("notes.avi")) << result.output.toStdString();
    // A path made by appending ".mov" to the clip's name; a frame-range request on it must also
    // end with exit code 1.
    const test::ToolResult frames = test::runTool(
        test::cliPath(), {"grab", clip + ".mov", "--out-dir", dir.file("out"), "--in-frame", "1", "--out-frame", "2", "--every-frames", "1"});
    EXPECT_EQ(frames.exitCode, 1);
}

} // namespace
