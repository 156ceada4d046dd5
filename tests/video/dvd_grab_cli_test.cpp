// kelvara-cli grab of a DVD title: exact frames from the title's start, at
// the display size, named as for a video file.
#include "../platform/media/dvd_fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Lists only regular files, sorted by name; a folder that was never created lists as empty, which
// is how the failure cases check that nothing was written. Because the time stamps in the names
// are zero-padded, name order is also time order.
QStringList listed(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// Runs the command line `grab <disc> --out-dir <out>` with the case's own options appended;
// `test::runTool` returns the exit code and the output.
test::ToolResult grab(const QString& disc, const QString& out, const QStringList& arguments)
{
    return test::runTool(test::cliPath(), QStringList{"grab", disc, "--out-dir", out} + arguments);
}

TEST(DvdGrabCli, EachSampleIsTheTitleFrameAtItsTimeAtDisplaySize)
{
    test::ScratchDir dir;
    struct Case {
        QString disc;
        QStringList arguments;
        QStringList names;
        std::vector<int> frames;
    };
    const QString folder = fixtures::dvdFolder() + "/VIDEO_TS";
    // Each name carries its sample time as hours-minutes-seconds-hundredths, and each frame is the
    // time times 25, rounded down. For example, 0.7 s gives 00-00-00-70 and frame 17 (17.5), and
    // 2.1 s gives frame 52. `--out` is inclusive: 2.8 and 2.9 are both sampled. An IFO path names
    // the pictures `VIDEO_TS_IFO`. In the third case, 1.73 s lies 0.5 s after 1.23 s, which is 13
    // frames (143 − 130), and the next step, 2.23 s, passes `--out` 2.
    const Case cases[] = {
        {folder, {"--in", "0", "--out", "2.9", "--every", "0.7"},
         {"VIDEO_TS_00-00-00-00.bmp", "VIDEO_TS_00-00-00-70.bmp", "VIDEO_TS_00-00-01-40.bmp",
          "VIDEO_TS_00-00-02-10.bmp", "VIDEO_TS_00-00-02-80.bmp"},
         {0, 17, 35, 52, 70}},
        // Far enough apart that whole groups of pictures between samples are skipped.
        {folder, {"--in", "0.1", "--out", "2.9", "--every", "1.4"},
         {"VIDEO_TS_00-00-00-10.bmp", "VIDEO_TS_00-00-01-50.bmp", "VIDEO_TS_00-00-02-90.bmp"},
         {2, 37, 72}},
        {folder + "/VIDEO_TS.IFO", {"--title", "2", "--in", "1.23", "--out", "2", "--every", "0.5", "--format", "png"},
         {"VIDEO_TS_IFO_00-00-01-23.png", "VIDEO_TS_IFO_00-00-01-73.png"},
         {130, 143}},
    };
    // Gives every case its own numbered output folder, so one case's pictures never show up in the
    // next case's listing.
    int run = 0;
    for (const Case& c : cases) {
        const QString out = dir.file(QString::number(run++));
        const test::ToolResult result = grab(c.disc, out, c.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
        // Comparing the joined listings checks the count, the names and the order at once, and any
        // extra file makes it fail.
        ASSERT_EQ(listed(out).join(' ').toStdString(), c.names.join(' ').toStdString());
        for (int i = 0; i < c.names.size(); ++i) {
            const QImage picture(out + "/" + c.names[i]);
            // Pictures come at the 768×576 display size, not the 720-wide stored size.
            EXPECT_EQ(picture.size(), QSize(768, 576));
            EXPECT_EQ(fixtures::frameIndexOf(picture), c.frames[size_t(i)]) << c.names[i].toStdString();
        }
    }
}

// Each picture format at its display size with square pixels, the frame
// at each time counted at the disc's own rate (NTSC: 30000/1001).
TEST(DvdGrabCli, NtscAndWidePicturesComeAtTheirDisplaySize)
{
    test::ScratchDir dir;
    struct Case {
        const char* variant;
        QSize size;
        std::vector<int> frames; // at 0, 0.3, 0.6 and 0.9 s
    };
    // Frames are the time times the disc's rate, rounded down. At 30000/1001, 0.3 s is 8.99 and
    // gives 8, and 0.9 s is 26.97 and gives 26. At 25 per second, 0.3 s is 7.5 and gives 7, and
    // 0.9 s is 22.5 and gives 22.
    const Case cases[] = {
        {"ntsc", {640, 480}, {0, 8, 17, 26}},
        {"ntsc-wide", {854, 480}, {0, 8, 17, 26}},
        {"wide", {1024, 576}, {0, 7, 15, 22}},
    };
    for (const Case& c : cases) {
        const QString out = dir.file(c.variant);
        const test::ToolResult result = grab(fixtures::dvdVariantFolder(c.variant), out,
                                             {"--in", "0", "--out", "0.9", "--every", "0.3", "--format", "png"});
        ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
        const QStringList names = listed(out);
        // Samples at 0, 0.3, 0.6 and 0.9 s give four pictures; the sorted listing puts them in
        // time order, which matches `frames`.
        ASSERT_EQ(names.size(), 4) << c.variant;
        for (int i = 0; i < names.size(); ++i) {
            const QImage picture(out + "/" + names[i]);
            EXPECT_EQ(picture.size(), c.size) << c.variant;
            EXPECT_EQ(fixtures::frameIndexOf(picture), c.frames[size_t(i)]) << c.variant << " " << i;
        }
    }
}

TEST(DvdGrabCli, BadTitlesAndRangesGiveOneLine)
{
    test::ScratchDir dir;
    const QString disc = fixtures::dvdFolder();
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Every refusal exits with 1 and prints its message, which names the disc path where it
    // concerns the disc. The last case asks for frame positions on a DVD and is refused for that.
    const Case cases[] = {
        {{"--title", "3", "--in", "0", "--out", "1", "--every", "1"}, 1,
         disc + ": there is no title 3 (the disc has 2)"},
        {{"--title", "0", "--in", "0", "--out", "1", "--every", "1"}, 1, "--title must be 1 or more"},
        {{"--in", "0", "--out", "3.5", "--every", "1"}, 1, disc + ": --out must lie before the end of the video"},
        {{"--in-frame", "1", "--out-frame", "5", "--every-frames", "1"}, 1, "frame positions need an AVI file"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = grab(disc, dir.file("out"), c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.output.contains(c.message.toUtf8())) << result.output.toStdString();
        // A refused run must leave the output folder empty, not a partial set of pictures.
        EXPECT_TRUE(listed(dir.file("out")).isEmpty());
    }
    // `--title` on a path that does not exist is refused for not being a DVD; only a non-zero exit
    // code is checked here.
    const test::ToolResult notDvd = grab(dir.file("missing.avi"), dir.file("out"),
                                         {"--title", "2", "--in", "0", "--out", "1", "--every", "1"});
    EXPECT_NE(notDvd.exitCode, 0);
    EXPECT_TRUE(notDvd.output.contains("--title needs a DVD")) << notDvd.output.toStdString();
}

// One wrong byte in a one-title disc's table of title chains (IFO and
// backup alike) once crashed the navigator: now the disc is refused by name.
TEST(DvdGrabCli, ADamagedTitleSetIsRefusedWithoutCrashing)
{
    test::ScratchDir dir;
    // The helper returns an empty path when it cannot build the damaged disc, so the test stops
    // there rather than running on nothing.
    const QString disc = fixtures::discWithMovedTitleChain(dir.file("disc"));
    ASSERT_FALSE(disc.isEmpty());
    const QString videoTs = disc + "/VIDEO_TS";
    const test::ToolResult result =
        grab(videoTs, dir.file("out"), {"--title", "1", "--in", "0", "--out", "0.5", "--every", "0.1"});
    EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
    // The refusal names both the folder that was given and the damaged title-set file.
    EXPECT_TRUE(result.output.contains(
        (videoTs + ": VTS_01_0.IFO is damaged (a program chain's program map is missing)").toUtf8()))
        << result.output.toStdString();
    EXPECT_TRUE(listed(dir.file("out")).isEmpty());
}

// An .iso image of the disc is read through libdvdread's own file access:
// the same pictures as from its folder, named after the image.
TEST(DvdGrabCli, AnImageGrabsTheSamePicturesAsItsFolder)
{
    test::ScratchDir dir;
    // The image file `Disc.ISO` names its pictures `Disc_ISO`, with the dot turned into an
    // underscore.
    const QString image = fixtures::makeDvdImage(fixtures::dvdFolder(), dir.file("Disc.ISO"));
    ASSERT_FALSE(image.isEmpty());
    const QStringList arguments{"--title", "2", "--in", "0.1", "--out", "2.9", "--every", "0.9"};
    const test::ToolResult fromFolder = grab(fixtures::dvdFolder() + "/VIDEO_TS", dir.file("folder"), arguments);
    const test::ToolResult fromImage = grab(image, dir.file("image"), arguments);
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.output.toStdString();
    ASSERT_EQ(fromImage.exitCode, 0) << fromImage.output.toStdString();
    const QStringList names = listed(dir.file("image"));
    ASSERT_EQ(names, (QStringList{"Disc_ISO_00-00-00-10.bmp", "Disc_ISO_00-00-01-00.bmp", "Disc_ISO_00-00-01-90.bmp",
                                  "Disc_ISO_00-00-02-80.bmp"}));
    const QStringList folderNames = listed(dir.file("folder"));
    // Times 0.1, 1.0, 1.9 and 2.8 s at 25 per second give frames 2 (2.5), 25, 47 (47.5) and 70
    // into title 2, hence the title-two offset added below.
    const std::vector<int> frames{2, 25, 47, 70};
    ASSERT_EQ(folderNames.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QImage expected(dir.file("folder/" + folderNames[i]));
        // An empty difference string counts as the two pictures matching.
        EXPECT_EQ(test::imageDifference(expected, QImage(dir.file("image/" + names[i]))), "") << names[i].toStdString();
        EXPECT_EQ(fixtures::frameIndexOf(expected), fixtures::kDvdTitleTwoOffset + frames[size_t(i)]);
    }
}

TEST(DvdGrabCli, TruncatedAndNonDvdImagesAreRefusedByName)
{
    test::ScratchDir dir;
    const QString image = fixtures::makeDvdImage(fixtures::dvdFolder(), dir.file("disc.iso"));
    ASSERT_FALSE(image.isEmpty());
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(QDir().mkpath(dir.file("data")));
    QFile text(dir.file("data/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no video here\n") > 0);
    text.close();
    const QString dataImage = dir.file("data.iso");
    // A real ISO file system that holds only a text file, built with genisoimage, so it has no
    // `VIDEO_TS`.
    ASSERT_EQ(test::runTool("genisoimage", {"-quiet", "-o", dataImage, dir.file("data")}).exitCode, 0);

    const QString noVideo = QStringLiteral("no DVD video in this image (VIDEO_TS.IFO is missing)");
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"truncated.iso", whole.left(whole.size() * 2 / 3), QStringLiteral("the image is truncated (")},
        {"head.iso", whole.left(64 * 1024), noVideo},
        {"empty.iso", QByteArray(), noVideo},
        {"noise.iso", QByteArray(1 << 20, 'k'), noVideo},
        {"data.iso", QByteArray(), noVideo},
        {"missing.iso", QByteArray(), QStringLiteral("No such file or directory")},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(c.name);
        // Writes `c.bytes` only for files that do not exist yet, which keeps the genisoimage
        // output, and never creates `missing.iso`, so that case sees the system's own error text.
        if (!QFile::exists(path) && QLatin1String(c.name) != QLatin1String("missing.iso")) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        const test::ToolResult result = grab(path, dir.file("out"), {"--in", "0", "--out", "1", "--every", "0.5"});
        EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.output.toStdString();
        EXPECT_TRUE(result.output.contains((path + ": " + c.reason).toUtf8())) << result.output.toStdString();
        EXPECT_TRUE(listed(dir.file("out")).isEmpty());
    }
}

} // namespace
