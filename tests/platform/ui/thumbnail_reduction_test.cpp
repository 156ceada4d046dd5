// Thumbnail reduction: area averages that are exact, keep each channel in
// its place and weigh partly covered pixels by their share, and reductions of
// large pictures that average fine detail instead of sampling it.
#include "platform/ui/thumbnail_reduction.h"

#include "test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A picture of `format` whose 3 x 3 blocks hold the pixel values given per block.
QImage blocks(QImage::Format format, const QList<QRgb>& perBlock, int blocksWide)
{
    const int blocksHigh = int(perBlock.size()) / blocksWide;
    QImage picture(blocksWide * 3, blocksHigh * 3, QImage::Format_ARGB32);
    for (int b = 0; b < perBlock.size(); ++b)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                picture.setPixel((b % blocksWide) * 3 + x, (b / blocksWide) * 3 + y, perBlock[b]);
    return picture.convertToFormat(format);
}

} // namespace

TEST(ThumbnailReduction, AveragesAreasWithChannelsInPlace)
{
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)};
    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB32, QImage::Format_ARGB32,
          QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBX8888, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        QImage picture = blocks(QImage::Format_RGB32, colours, 2);
        // One pixel of the last block lighter: its average moves by a ninth.
        picture.setPixel(4, 4, qRgb(19, 29, 39));
        const QImage averaged = AverageAreas(picture.convertToFormat(format), QSize(2, 2));
        ASSERT_EQ(averaged.format(), QImage::Format_RGB32);
        ASSERT_EQ(averaged.size(), QSize(2, 2));
        EXPECT_EQ(averaged.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(averaged.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(averaged.pixel(0, 1), qRgb(0, 0, 255));
        EXPECT_EQ(averaged.pixel(1, 1), qRgb(11, 21, 31));
    }
}

TEST(ThumbnailReduction, WeighsPartlyCoveredPixelsByTheirShare)
{
    // Five columns into two: each output pixel covers two and a half. The
    // middle column, half in each, counts half as much as the others.
    QImage picture(5, 1, QImage::Format_RGB888);
    const int greys[] = {0, 0, 250, 100, 100};
    for (int x = 0; x < 5; ++x)
        picture.setPixel(x, 0, qRgb(greys[x], greys[x], greys[x]));
    const QImage averaged = AverageAreas(picture, QSize(2, 1));
    EXPECT_EQ(qGray(averaged.pixel(0, 0)), 50);   // (0 + 0 + 125) / 2.5
    EXPECT_EQ(qGray(averaged.pixel(1, 0)), 130);  // (125 + 100 + 100) / 2.5
    // The same across rows, and a translucent picture keeps its colours.
    QImage column(1, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        column.setPixel(0, y, qRgba(200, 100, 0, greys[y] > 0 ? 128 : 0));
    const QImage down = AverageAreas(column, QSize(1, 2));
    // (Premultiplying by a half rounds each channel.)
    EXPECT_NEAR(qRed(down.pixel(0, 1)), 200, 1);
    EXPECT_NEAR(qGreen(down.pixel(0, 1)), 100, 1);
    EXPECT_EQ(qAlpha(down.pixel(0, 1)), 255);
    EXPECT_TRUE(AverageAreas(picture, QSize(6, 1)).isNull());
}

TEST(ThumbnailReduction, FitsTheBoxAndAveragesFineDetail)
{
    // One-pixel stripes and checks: any reduction that samples pixels
    // instead of averaging them shows bands of black and white.
    QImage fine(1600, 900, QImage::Format_RGB888);
    for (int y = 0; y < fine.height(); ++y) {
        uchar* row = fine.scanLine(y);
        for (int x = 0; x < fine.width() * 3; ++x)
            row[x] = ((x / 3 + (y < 450 ? 0 : y)) % 2) ? 255 : 0;
    }
    const QImage thumbnail = ReduceForThumbnail(fine, QSize(270, 150));
    EXPECT_EQ(thumbnail.size(), QSize(266, 150));
    EXPECT_EQ(thumbnail.format(), QImage::Format_RGB32);
    int darkest = 255, lightest = 0;
    for (int y = 1; y < thumbnail.height() - 1; ++y)
        for (int x = 1; x < thumbnail.width() - 1; ++x) {
            darkest = std::min(darkest, qGray(thumbnail.pixel(x, y)));
            lightest = std::max(lightest, qGray(thumbnail.pixel(x, y)));
        }
    EXPECT_GE(darkest, 120);
    EXPECT_LE(lightest, 136);
}

TEST(ThumbnailReduction, ReducesLikeTheSmoothFilter)
{
    struct Case {
        QSize picture;
        QSize box;
    };
    const Case cases[] = {
        {{1280, 720}, {270, 150}},  // a video frame
        {{6000, 4000}, {270, 150}}, // a photo, in bands on several cores
        {{4000, 300}, {270, 150}},  // wide: limited by the width
        {{320, 180}, {200, 120}},   // reduced by less than two
        {{50, 30}, {200, 120}},     // enlarged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        // Smooth content, where any fair reduction agrees closely.
        QImage picture(c.picture, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, c.picture.width(), c.picture.height());
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(1, Qt::blue);
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        const QImage expected = picture.scaled(c.box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage reduced = ReduceForThumbnail(picture, c.box);
        ASSERT_EQ(reduced.size(), expected.size());
        for (int y = 0; y < reduced.height(); y += 7)
            for (int x = 0; x < reduced.width(); x += 7) {
                const QRgb a = reduced.pixel(x, y), b = expected.pixel(x, y);
                EXPECT_NEAR(qRed(a), qRed(b), 6) << x << "," << y;
                EXPECT_NEAR(qBlue(a), qBlue(b), 6) << x << "," << y;
            }
    }
    EXPECT_TRUE(ReduceForThumbnail(QImage(), QSize(200, 120)).isNull());
}
