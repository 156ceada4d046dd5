// Photos of current cameras and phones (36 and 200 megapixels) through every
// way a picture comes in: the front door the windows use and each kelvara-cli
// command that reads pictures. Jobs that need the picture small get it
// reduced while it is decoded; a picture beyond the budget is refused with
// one message naming the file, its size and the limit.
//
// The 200-megapixel photo goes only through the paths that reduce or cut
// while decoding: a full decode holds 600 MB (about 1 GB under the address
// sanitizer), and `edit` and a plain ImageFile::load decode in full, so they
// see the 36-megapixel photo, which takes the same code with a sixth of the
// memory.
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

constexpr QRgb kPhotoColour = 0x3060a0;

// A solid JPEG photo of the given size, made by the ffmpeg tool.
QString photo(const test::ScratchDir& dir, int width, int height, const char* name)
{
    const QString path = dir.file(QLatin1String(name));
    const QString source = QStringLiteral("color=c=0x%1:s=%2x%3,format=yuvj420p")
                               .arg(kPhotoColour, 6, 16, QLatin1Char('0')).arg(width).arg(height);
    EXPECT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", "-c:v", "mjpeg", path}));
    return path;
}

// A JPEG whose frame header claims width x height: the budget is checked on
// the header, before a pixel is decoded, so no data needs to follow it.
QString claimedSize(const QString& jpeg, const QString& path, quint16 width, quint16 height)
{
    QFile in(jpeg);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    EXPECT_GT(frame, 0);
    qToBigEndian<quint16>(height, bytes.data() + frame + 5);
    qToBigEndian<quint16>(width, bytes.data() + frame + 7);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

// Each kelvara-cli command that reads pictures, with {in} the picture and
// {small} a small picture for the other side of a transition.
struct Command {
    const char* name;
    QStringList arguments; // "{in}", "{small}", "{out}" replaced
    const char* firstOutput;
};

const Command kCommands[] = {
    {"gif", {"gif", "{in}", "--out", "{out}/a.gif", "--size", "640x480"}, "a.gif"},
    {"gif-transition", {"gif-transition", "{in}", "{small}", "--kind", "2", "--size", "640x480", "--out-dir", "{out}"},
     "1.bmp"},
    {"transition", {"transition", "{small}", "{in}", "--kind", "1", "--steps", "2", "--out-dir", "{out}"}, "0001.bmp"},
    {"avi",
     {"avi", "{in}", "--out", "{out}/a.avi", "--size", "320x240", "--fps", "5", "--duration", "0.2", "--transition", "0"},
     "a.avi"},
    {"edit", {"edit", "{in}", "--op", "crop:0:0:64:48", "--out-dir", "{out}", "--format", "bmp"}, nullptr},
};

test::ToolResult runCommand(const Command& command, const QString& in, const QString& small, const QString& out)
{
    EXPECT_TRUE(QDir().mkpath(out));
    QStringList arguments;
    for (QString argument : command.arguments)
        arguments << argument.replace(QStringLiteral("{in}"), in)
                         .replace(QStringLiteral("{small}"), small)
                         .replace(QStringLiteral("{out}"), out);
    return test::runTool(test::cliPath(), arguments);
}

TEST(PictureBudget, CameraAndPhonePhotosReachEveryEntryPoint)
{
    const test::ScratchDir dir;
    const QString small = dir.file(QStringLiteral("small.png"));
    ASSERT_TRUE(test::patternImage(101, 77).save(small));
    const QString photo36 = photo(dir, 7360, 4912, "camera.jpg");
    const QString photo200 = photo(dir, 16320, 12240, "phone.jpg");

    // The windows' front door: in full, reduced for a frame, cut to a canvas.
    const QImage full = ImageFile::load(photo36);
    EXPECT_EQ(full.size(), QSize(7360, 4912));
    EXPECT_TRUE(near(full.pixel(7359, 4911), kPhotoColour)) << std::hex << full.pixel(7359, 4911);
    EXPECT_EQ(ImageFile::pictureSize(photo200), QSize(16320, 12240));
    const QImage reduced = ImageFile::load(photo200, {.resampledTo = QSize(640, 480)});
    EXPECT_EQ(reduced.size(), QSize(2040, 1530));
    EXPECT_TRUE(near(reduced.pixel(2039, 1529), kPhotoColour)) << std::hex << reduced.pixel(2039, 1529);
    EXPECT_EQ(ImageFile::load(photo200, {.topLeft = QSize(640, 480)}).size(), QSize(640, 480));

    int run = 0;
    for (const Command& command : kCommands) {
        for (const QString& in : {photo36, photo200}) {
            if (in == photo200 && QLatin1String(command.name) == QLatin1String("edit"))
                continue; // decodes in full: see the top of the file
            SCOPED_TRACE(std::string(command.name) + " " + in.toStdString());
            const QString out = dir.file(QStringLiteral("out%1").arg(run++));
            const test::ToolResult result = runCommand(command, in, small, out);
            EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
            EXPECT_FALSE(result.output.contains("allocation limit")) << result.output.toStdString();
            if (command.firstOutput) {
                EXPECT_TRUE(QFile::exists(QDir(out).filePath(QLatin1String(command.firstOutput))));
            }
        }
    }
    // edit keeps the base name; the crop is the photo's colour.
    const QImage cropped(dir.file(QStringLiteral("out%1/camera.bmp").arg(run - 1)));
    EXPECT_EQ(cropped.size(), QSize(64, 48));
    EXPECT_TRUE(near(cropped.pixel(63, 47), kPhotoColour)) << std::hex << cropped.pixel(63, 47);
}

TEST(PictureBudget, PicturesBeyondTheBudgetAreRefusedWithTheFileTheirSizeAndTheLimit)
{
    const test::ScratchDir dir;
    const QString small = dir.file(QStringLiteral("small.png"));
    ASSERT_TRUE(test::patternImage(101, 77).save(small));
    const QString huge = claimedSize(photo(dir, 64, 48, "seed.jpg"), dir.file(QStringLiteral("huge.jpg")), 20000, 20000);
    const QString message
        = huge + QStringLiteral(": the picture is 20000x20000 pixels, more than Kelvara's limit of 268,435,456 pixels "
                                "(256 megapixels)");

    EXPECT_EQ(test::errorOf([&] { ImageFile::load(huge); }), message);
    EXPECT_EQ(test::errorOf([&] { ImageFile::load(huge, {.resampledTo = QSize(64, 48)}); }), message);
    EXPECT_EQ(test::errorOf([&] { ImageFile::pictureSize(huge); }), message);

    int run = 0;
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        const test::ToolResult result = runCommand(command, huge, small, dir.file(QStringLiteral("out%1").arg(run++)));
        EXPECT_EQ(result.exitCode, 1) << result.output.toStdString();
        // One message (avi reports its progress before it).
        EXPECT_TRUE(result.output.endsWith((QStringLiteral("kelvara-cli: ") + message + u'\n').toUtf8()))
            << result.output.toStdString();
        EXPECT_EQ(result.output.count("kelvara-cli:"), 1) << result.output.toStdString();
    }
}

// What the decoder gives for a job's size: the largest reduction (by 2, 4
// or 8) that keeps both sides at least that size, and for a cut exactly the
// rows and columns a full decode has there.
TEST(PictureBudget, ReductionKeepsTheJobsSizeAndCutsMatchTheFullPicture)
{
    const test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("odd.jpg"));
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1000x666", "-vf", "scale=1001:667", "-frames:v", "1",
                                 "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", path}));
    const QImage full = ImageFile::load(path);
    ASSERT_EQ(full.size(), QSize(1001, 667));
    const struct {
        QSize job;
        QSize decoded;
    } cases[] = {
        {{640, 480}, {1001, 667}},  // a half would be 501 x 334
        {{500, 300}, {501, 334}},   // a half, rounded up as the decoder does
        {{250, 100}, {251, 167}},   // a quarter
        {{10, 10}, {126, 84}},      // an eighth at most
        {{126, 84}, {126, 84}},
        {{127, 10}, {251, 167}},    // one side decides
        {{2000, 2000}, {1001, 667}}, // never larger than the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.job.width()).arg(c.job.height()).toStdString());
        const QImage reduced = ImageFile::load(path, {.resampledTo = c.job});
        EXPECT_EQ(reduced.size(), c.decoded);
        EXPECT_EQ(reduced.format(), QImage::Format_RGB888);
    }
    for (const QSize canvas : {QSize(640, 480), QSize(1, 1), QSize(1001, 3), QSize(5000, 5000)}) {
        const QImage cut = ImageFile::load(path, {.topLeft = canvas});
        EXPECT_EQ(test::imageDifference(full.copy(QRect(QPoint(0, 0), canvas).intersected(full.rect())), cut), "");
    }
    // Both: cut from the reduced picture.
    EXPECT_EQ(ImageFile::load(path, {.resampledTo = QSize(250, 100), .topLeft = QSize(200, 200)}).size(),
              QSize(200, 167));
}

} // namespace
