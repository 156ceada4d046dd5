/*
 * Checks the ImageOps picture operations against worked numbers: intensity, negative, contrast,
 * flips, rotations, crop, resampling with each filter, equalize and colour-model shifts. Small
 * known pictures from quad(), filled() and test::patternImage() go through one operation each.
 * Results are compared pixel by pixel, masked to RGB so alpha is ignored, or through
 * test::imageDifference, where an empty text means the pictures match. Most tests run a table of
 * named cases through one loop, so a failure names its case.
 */
#include "platform/error.h"
#include "platform/image/image_ops.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Readable failure messages for picture differences.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// A 2 x 2 picture of four known colours: red, green / blue, grey.
QImage quad()
{
    // Built with setPixel on an RGB888 picture, so every channel mean is (255 + 0 + 0 + 100) / 4 =
    // 88.75, the value the contrast test relies on.
    QImage picture(2, 2, QImage::Format_RGB888);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 255, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));
    picture.setPixel(1, 1, qRgb(100, 100, 100));
    return picture;
}

QImage filled(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(colour);
    return picture;
}

int clampByte(double v) { return std::clamp(int(std::nearbyint(v)), 0, 255); }

} // namespace

TEST(ImageOps, IntensityAndNegativeMapEveryChannelWithClamping)
{
    // The four expected colours follow quad()'s row-major order, so index i is the pixel at (i %
    // 2, i / 2).
    struct Case { const char* name; std::function<QImage(const QImage&)> op; QRgb expected[4]; };
    // Each channel gets its own offset and is clamped separately. In the first case the red pixel
    // gives 255 + 10 clamped to 255, 0 - 20 clamped to 0 and 0 + 300 clamped to 255, hence (255,
    // 0, 255).
    const Case cases[] = {
        {"intensity +10,-20,+300", [](const QImage& p) { return ImageOps::intensity(p, 10, -20, 300); },
         {qRgb(255, 0, 255), qRgb(10, 235, 255), qRgb(10, 0, 255), qRgb(110, 80, 255)}},
        {"intensity -255", [](const QImage& p) { return ImageOps::intensity(p, -255, -255, -255); },
         {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)}},
        {"negative", [](const QImage& p) { return ImageOps::negative(p); },
         {qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(155, 155, 155)}},
    };
    for (const Case& c : cases) {
        const QImage result = c.op(quad());
        ASSERT_EQ(result.size(), QSize(2, 2)) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(result.pixel(i % 2, i / 2) & 0xffffff, c.expected[i] & 0xffffff) << c.name << " pixel " << i;
    }
}

TEST(ImageOps, ContrastFollowsTheMeanFormulaAndClamps)
{
    // Channel means of quad(): red 88.75, green 88.75, blue 88.75.
    const QImage source = quad();
    for (int amount : {-100, -49, -1, 0, 1, 7, 30, 100}) {
        // Positive amounts scale linearly and negative ones by a square root, so -49 gives k = 1 -
        // 7 / 10 = 0.3. The red pixel's red channel then becomes 88.75 + 0.3 * 166.25 = 138.625,
        // which rounds to 139.
        const double k = amount >= 0 ? 1 + amount / 10.0 : 1 - std::sqrt(double(-amount)) / 10.0;
        const QImage result = ImageOps::contrast(source, amount);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const QRgb in = source.pixel(x, y), out = result.pixel(x, y);
                const double mean = 88.75;
                EXPECT_EQ(qRed(out), clampByte(mean + k * (qRed(in) - mean))) << amount;
                EXPECT_EQ(qGreen(out), clampByte(mean + k * (qGreen(in) - mean))) << amount;
                EXPECT_EQ(qBlue(out), clampByte(mean + k * (qBlue(in) - mean))) << amount;
            }
    }
    // -100 gives k = 0: every pixel becomes the channel means.
    EXPECT_EQ(ImageOps::contrast(source, -100).pixel(0, 0) & 0xffffff, qRgb(89, 89, 89) & 0xffffff);
}

TEST(ImageOps, FlipsAndQuarterTurnsMovePixelsExactly)
{
    const QImage source = test::patternImage(5, 3);
    auto at = [&](int x, int y) { return source.pixel(x, y); };
    struct Case {
        const char* name;
        QImage result;
        QSize size;
        std::function<QRgb(int, int)> expected; // of the result's (x, y)
    };
    // Every result is computed while the table is built, before any checks run. The expected
    // lambdas map a result coordinate back to the source. For 90 degrees, result (0, 0) reads
    // source (4, 0), so the top-right corner ends up top-left.
    const Case cases[] = {
        {"flip horizontal", ImageOps::flip(source, ImageOps::FlipDirection::Horizontal), {5, 3},
         [&](int x, int y) { return at(4 - x, y); }},
        {"flip vertical", ImageOps::flip(source, ImageOps::FlipDirection::Vertical), {5, 3},
         [&](int x, int y) { return at(x, 2 - y); }},
        {"90 counter-clockwise", ImageOps::rotate(source, 90, Qt::black, false), {3, 5},
         [&](int x, int y) { return at(4 - y, x); }},
        {"270 = 90 clockwise", ImageOps::rotate(source, 270, Qt::black, false), {3, 5},
         [&](int x, int y) { return at(y, 2 - x); }},
        {"-90 = 90 clockwise", ImageOps::rotate(source, -90, Qt::black, true), {3, 5},
         [&](int x, int y) { return at(y, 2 - x); }},
        {"180", ImageOps::rotate(source, 180, Qt::black, false), {5, 3},
         [&](int x, int y) { return at(4 - x, 2 - y); }},
        {"360", ImageOps::rotate(source, 360, Qt::black, false), {5, 3}, [&](int x, int y) { return at(x, y); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.result.size(), c.size) << c.name;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                ASSERT_EQ(c.result.pixel(x, y), c.expected(x, y)) << c.name << " at " << x << "," << y;
    }
}

TEST(ImageOps, CustomAngleGrowsThePictureAndFillsCornersWithTheBackground)
{
    const QImage source = filled(640, 480, qRgb(200, 30, 30));
    for (bool smooth : {false, true}) {
        const QImage result = ImageOps::rotate(source, 30, QColor(128, 128, 128), smooth);
        // The grown size is the bounding box of the turned rectangle: 640 cos 30 + 480 sin 30 is
        // about 794.3 wide, and 640 sin 30 + 480 cos 30 is about 735.7 high, each checked to
        // within one pixel.
        EXPECT_NEAR(result.width(), 640 * std::cos(M_PI / 6) + 480 * 0.5, 1.0);
        EXPECT_NEAR(result.height(), 640 * 0.5 + 480 * std::cos(M_PI / 6), 1.0);
        EXPECT_EQ(result.pixel(0, 0) & 0xffffff, qRgb(128, 128, 128) & 0xffffff);
        EXPECT_EQ(result.pixel(result.width() - 1, result.height() - 1) & 0xffffff, qRgb(128, 128, 128) & 0xffffff);
        EXPECT_EQ(result.pixel(result.width() / 2, result.height() / 2) & 0xffffff, qRgb(200, 30, 30) & 0xffffff);
    }
}

TEST(ImageOps, CropIsClippedToThePicture)
{
    const QImage source = test::patternImage(40, 30);
    struct Case { QRect rect; QRect kept; };
    // The rectangle is intersected with the 40 x 30 picture. The first case keeps x 10 to 39 and y
    // 20 to 29, a 30 x 10 area. A rectangle that misses the picture, or has zero area, returns the
    // whole picture.
    const Case cases[] = {
        {{10, 20, 100, 50}, {10, 20, 30, 10}},
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{50, 50, 10, 10}, {0, 0, 40, 30}}, // misses the picture: unchanged
        {{5, 5, 0, 10}, {0, 0, 40, 30}},    // empty: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::imageDifference(source.copy(c.kept), ImageOps::crop(source, c.rect)), "")
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
}

TEST(ImageOps, ResampleKeepsASideGivenAsZeroAndCopiesAtTheSameSize)
{
    const QImage source = test::patternImage(64, 48);
    for (int index = 0; index < ImageOps::kResampleFilterCount; ++index) {
        const auto filter = ImageOps::filterFromIndex(index);
        // A zero side keeps the source's length for that side only, with no aspect correction: 64
        // x 48 asked as (0, 200) becomes 64 x 200.
        EXPECT_EQ(ImageOps::resample(source, 0, 200, filter).size(), QSize(64, 200)) << index;
        EXPECT_EQ(ImageOps::resample(source, 100, 0, filter).size(), QSize(100, 48)) << index;
        EXPECT_EQ(ImageOps::resample(source, 17, 9, filter).size(), QSize(17, 9)) << index;
        // Both sides zero means the same size, and the result must equal the source exactly under
        // every filter.
        EXPECT_EQ(test::imageDifference(source, ImageOps::resample(source, 0, 0, filter)), "") << index;
    }
}

TEST(ImageOps, ResampleKeepsAFlatColourAndNoneIsAPlainStretch)
{
    const QImage flat = filled(37, 23, qRgb(200, 37, 91));
    for (int index = 0; index < ImageOps::kResampleFilterCount; ++index)
        for (QSize size : {QSize(80, 61), QSize(9, 5), QSize(1, 1), QSize(36, 2)})
            EXPECT_EQ(test::imageDifference(filled(size.width(), size.height(), qRgb(200, 37, 91)),
                                            ImageOps::resample(flat, size.width(), size.height(),
                                                               ImageOps::filterFromIndex(index))),
                      "")
                << index;

    // Doubling with " None" repeats every pixel twice in both directions.
    const QImage source = test::patternImage(7, 5);
    const QImage doubled = ImageOps::resample(source, 14, 10, ImageOps::ResampleFilter::None);
    // QImage::scaled with its default fast transformation is nearest-neighbour, which serves as
    // the reference for a plain stretch.
    EXPECT_EQ(test::imageDifference(source.scaled(14, 10), doubled), "");
}

// Widths libswscale handles in blocks, and the odd ones it does not.
TEST(ImageOps, ResampleAnyWidthStaysFlat)
{
    // Widths run from 2 up; targets are just over half and just over one and a half times each
    // width, so both shrinking and growing are tried. For width 360 they are 181 and 541.
    for (int width : {2, 8, 24, 360, 424, 1080})
        for (int target : {width / 2 + 1, width * 3 / 2 + 1})
            for (int index : {1, 4, 9}) {
                const QImage flat = filled(width, 7, qRgb(12, 200, 99));
                EXPECT_EQ(test::imageDifference(filled(target, 5, qRgb(12, 200, 99)),
                                                ImageOps::resample(flat, target, 5, ImageOps::filterFromIndex(index))),
                          "")
                    << width << " -> " << target << " filter " << index;
            }
}

TEST(ImageOps, ResampleRefusesOversizedTargets)
{
    // 100000 x 100000 is 10^10 pixels, more than a 32-bit int can count. The call must throw
    // KelvaraError rather than return.
    EXPECT_THROW(ImageOps::resample(test::patternImage(4, 4), 100000, 100000, ImageOps::ResampleFilter::Lanczos3),
                 KelvaraError);
}

TEST(ImageOps, EqualizeStretchesEachChannelToTheFullRange)
{
    QImage source(4, 1, QImage::Format_RGB888);
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, qRgb(100 + x, 50, 10 * x));
    const QImage result = ImageOps::equalize(source);
    // These values fit a linear stretch, (v - min) * 255 / (max - min): red 101 gives 1 * 255 / 3
    // = 85. Blue 0 to 30 stretches the same way.
    const int expectedRed[] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qRed(result.pixel(x, 0)), expectedRed[x]);
        EXPECT_EQ(qGreen(result.pixel(x, 0)), 50); // one value: unchanged
        EXPECT_EQ(qBlue(result.pixel(x, 0)), expectedRed[x]);
    }
}

TEST(ImageOps, HsvAndHslShifts)
{
    const QImage red = filled(3, 2, qRgb(255, 0, 0));
    struct Case { const char* name; QImage result; QRgb expected; };
    // Hue turns in degrees and wraps, so -120 from red lands on blue. The other expectations fit
    // amounts added as points to percentages and then clamped. Red's HSV value 100 - 50 gives
    // 127.5, which rounds to 128. Its HSL lightness 50 - 50 gives black, and 50 + 100 clamps to
    // white.
    const Case cases[] = {
        {"hsv hue +120", ImageOps::shiftHsv(red, 120, 0, 0), qRgb(0, 255, 0)},
        {"hsv hue -120", ImageOps::shiftHsv(red, -120, 0, 0), qRgb(0, 0, 255)},
        {"hsv value -100", ImageOps::shiftHsv(red, 0, 0, -100), qRgb(0, 0, 0)},
        {"hsv saturation -100", ImageOps::shiftHsv(red, 0, -100, 0), qRgb(255, 255, 255)},
        {"hsv value -50", ImageOps::shiftHsv(red, 0, 0, -50), qRgb(128, 0, 0)},
        {"hsl hue +240", ImageOps::shiftHsl(red, 240, 0, 0), qRgb(0, 0, 255)},
        {"hsl lightness +100", ImageOps::shiftHsl(red, 0, 0, 100), qRgb(255, 255, 255)},
        {"hsl lightness -50", ImageOps::shiftHsl(red, 0, 0, -50), qRgb(0, 0, 0)},
        {"hsl saturation -100", ImageOps::shiftHsl(red, 0, -100, 0), qRgb(128, 128, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::imageDifference(filled(3, 2, c.expected), c.result), "") << c.name;

    // Shifting the hue all the way round gives the picture back.
    const QImage pattern = test::patternImage(32, 16);
    // A full turn either way must return every pixel unchanged, so wrapping and rounding may not
    // drift.
    for (int shift : {360, -360})
        EXPECT_EQ(test::imageDifference(pattern, ImageOps::shiftHsv(pattern, shift, 0, 0)), "");
    EXPECT_EQ(test::imageDifference(pattern, ImageOps::shiftHsl(pattern, 0, 0, 0)), "");
}

TEST(ImageOps, HalfTurnOfTheHueIsItsOwnInverse)
{
    // Turning the hue by 180 degrees maps each channel c to max + min - c;
    // twice gives the picture back, so the colour-model conversions lose nothing.
    const QImage pattern = test::patternImage(64, 64, 7);
    EXPECT_EQ(test::imageDifference(pattern, ImageOps::shiftHsv(ImageOps::shiftHsv(pattern, 180, 0, 0), 180, 0, 0)), "");
    // In HSL, a turn of +180 followed by -180 is also checked, since both are half turns.
    EXPECT_EQ(test::imageDifference(pattern, ImageOps::shiftHsl(ImageOps::shiftHsl(pattern, 180, 0, 0), -180, 0, 0)), "");
}
