// JPEG files of the kinds found in practice come back as the 24-bit RGB
// pictures they show: colour, grey and the inverted CMYK of print workflows,
// with their resolution; the rows a cut leaves out may even be missing.
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

// A solid picture written by ImageMagick's command-line tool, which writes
// CMYK with Adobe's marker and inverted inks, as Photoshop does.
QString convert(const test::ScratchDir& dir, const char* name, const QStringList& how)
{
    const QString path = dir.file(QLatin1String(name));
    const test::ToolResult result = test::runTool(QStringLiteral("convert"), how + QStringList{path});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return path;
}

TEST(JpegCodec, ColourGreyAndCmykPicturesLoadAsTheRgbTheyShow)
{
    const test::ScratchDir dir;
    const struct {
        const char* name;
        QStringList how;
        QRgb shown;
    } cases[] = {
        {"rgb.jpg", {"-size", "65x33", "xc:rgb(200,40,90)"}, qRgb(200, 40, 90)},
        {"grey.jpg", {"-size", "65x33", "xc:gray(77)", "-type", "Grayscale"}, qRgb(77, 77, 77)},
        {"cyan.jpg", {"-size", "65x33", "xc:cmyk(255,0,0,0)", "-colorspace", "CMYK"}, qRgb(0, 255, 255)},
        {"dark-red.jpg", {"-size", "65x33", "xc:cmyk(0,255,255,128)", "-colorspace", "CMYK"}, qRgb(127, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = ImageFile::load(convert(dir, c.name, c.how));
        ASSERT_EQ(picture.size(), QSize(65, 33));
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
        EXPECT_TRUE(near(picture.pixel(64, 32), c.shown)) << std::hex << picture.pixel(64, 32);
    }
}

TEST(JpegCodec, ResolutionFollowsTheFileAndItsReduction)
{
    const test::ScratchDir dir;
    const QString path = convert(dir, "dpi.jpg", {"-size", "800x600", "xc:white", "-units", "PixelsPerInch",
                                                  "-density", "300"});
    EXPECT_EQ(ImageFile::dpiOf(ImageFile::load(path)), 300);
    const QImage reduced = ImageFile::load(path, {.resampledTo = QSize(100, 75)});
    EXPECT_EQ(reduced.size(), QSize(100, 75));
    EXPECT_EQ(ImageFile::dpiOf(reduced), 37); // the same printed size: 300 / 8, in whole dots a metre
}

TEST(JpegCodec, ACutNeedsOnlyItsRowsAndAFullLoadNeedsThemAll)
{
    const test::ScratchDir dir;
    const QString whole = convert(dir, "whole.jpg", {"-size", "640x480", "gradient:red-blue"});
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString cutShort = dir.file(QStringLiteral("cut short.jpg"));
    QFile out(cutShort);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.readAll().chopped(int(file.size() / 3)));
    out.close();

    EXPECT_EQ(ImageFile::load(cutShort, {.topLeft = QSize(640, 64)}).size(), QSize(640, 64));
    const QString message = test::errorOf([&] { ImageFile::load(cutShort); });
    EXPECT_TRUE(message.startsWith(cutShort + QStringLiteral(": "))) << message.toStdString();
}

} // namespace
