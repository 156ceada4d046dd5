// Thumbnail reduction: block averages that are exact and keep each channel
// in its place, and reductions of large pictures that average fine detail
// instead of sampling it.
#include "platform/ui/thumbnail_reduction.h"

#include "test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A picture of `format` whose 3 x 3 blocks hold the pixel values given per block.
QImage blocks(QImage::Format format, const QList<QRgb>& perBlock, int blocksWide)
{
    const int blocksHigh = int(perBlock.size()) / blocksWide;
    // One spare column and row, which a whole-block average leaves out.
    QImage picture(blocksWide * 3 + 1, blocksHigh * 3 + 1, format);
    picture.fill(Qt::white);
    for (int b = 0; b < perBlock.size(); ++b)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                picture.setPixel((b % blocksWide) * 3 + x, (b / blocksWide) * 3 + y, perBlock[b]);
    return picture;
}

} // namespace

TEST(ThumbnailReduction, AveragesWholeBlocksWithChannelsInPlace)
{
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)};
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB32,
                                        QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        QImage picture = blocks(QImage::Format_RGB32, colours, 2);
        // One pixel of the last block lighter: its average moves by a ninth.
        picture.setPixel(4, 4, qRgb(19, 29, 39));
        const QImage averaged = AverageBlocks(picture.convertToFormat(format), 3);
        ASSERT_EQ(averaged.size(), QSize(2, 2));
        EXPECT_EQ(averaged.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(averaged.pixel(1, 0), qRgb(0, 255, 0));
        EXPECT_EQ(averaged.pixel(0, 1), qRgb(0, 0, 255));
        EXPECT_EQ(averaged.pixel(1, 1), qRgb(11, 21, 31));
    }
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
        {{1280, 720}, {270, 150}},  // averaged blocks first
        {{4000, 300}, {270, 150}},  // wide: blocks limited by the width
        {{320, 180}, {200, 120}},   // too small for blocks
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
