// The image view: zoom, scroll bars, a selection drawn with the mouse in
// picture pixels, and display adjustments that leave the picture alone.
#include "platform/ui/image_view.h"

#include "test_support.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own view, sized to 320 x 240 and shown, so the viewport coordinates in the
// cases below are positions in a view of that size.
class ImageViewTest : public ::testing::Test {
protected:
    ImageViewTest()
    {
        view.resize(320, 240);
        view.show();
    }

    // The mouse events go to the viewport, not the view, so `from` and `to` are viewport pixels,
    // before zoom and scroll are undone.
    void drag(const QPoint& from, const QPoint& to)
    {
        QWidget* area = view.viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }

    ImageView view;
};

} // namespace

TEST_F(ImageViewTest, SelectionIsKeptInPicturePixelsAtAnyZoomAndScroll)
{
    struct Case { double zoom; QPoint scroll; QPoint from, to; QRect selection; };
    // Picture pixel = (viewport pixel + scroll) * 100 / zoom. At 400 with scroll (100, 60), (20,
    // 40) maps to (30, 25) and (100, 120) to (50, 45), a 20 x 20 selection. At 50, (300, 230) maps
    // to (600, 460) and is clamped to the 200 x 120 picture.
    const Case cases[] = {
        {100, {0, 0}, {10, 20}, {50, 60}, {10, 20, 40, 40}},
        {100, {0, 0}, {50, 60}, {10, 20}, {10, 20, 40, 40}},   // dragged up and left
        {200, {0, 0}, {20, 40}, {100, 120}, {10, 20, 40, 40}},
        {400, {100, 60}, {20, 40}, {100, 120}, {30, 25, 20, 20}},
        {50, {0, 0}, {10, 10}, {300, 230}, {20, 20, 180, 100}},  // clamped to the picture
    };
    view.setImage(test::patternImage(200, 120));
    // The cases share one view, so each one sets its zoom and scroll before dragging.
    for (const Case& c : cases) {
        view.setZoom(c.zoom);
        view.horizontalScrollBar()->setValue(c.scroll.x());
        view.verticalScrollBar()->setValue(c.scroll.y());
        drag(c.from, c.to);
        EXPECT_EQ(view.selection(), c.selection) << c.zoom << " " << c.from.x() << "," << c.from.y();
    }
}

TEST_F(ImageViewTest, ScrollBarsAppearOnlyWhenThePictureDoesNotFit)
{
    view.setImage(test::patternImage(200, 120));
    // At 100 the 200 x 120 picture fits the 320 x 240 view. At 400 it is 800 x 480 and does not.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    view.setZoom(400);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
}

TEST_F(ImageViewTest, PictureIsDrawnFromTheTopLeftOnGrey)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    view.setImage(red);
    // (1, 1) lies inside the 40 x 30 picture at the top left; (100, 100) lies outside it.
    const QImage shown = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(100, 100)), view.background());
    EXPECT_EQ(view.background(), QColor(128, 128, 128));
}

TEST_F(ImageViewTest, DisplayAdjustmentsChangeOnlyWhatIsShown)
{
    QImage grey(4, 4, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    view.setImage(grey);
    view.setChannelOffsets(50, -50, 0);
    EXPECT_EQ(QColor(view.displayedImage().pixel(0, 0)), QColor(150, 50, 100));
    EXPECT_EQ(QColor(view.image().pixel(0, 0)), QColor(100, 100, 100));

    view.resetDisplayAdjustments();
    // 128 + (100 - 128) * 2 = 72.
    view.setContrast(100);  // doubles the distance from mid-grey
    EXPECT_EQ(QColor(view.displayedImage().pixel(0, 0)), QColor(72, 72, 72));
    // 72 + 300 is past 255 and shows as 255.
    view.setChannelOffsets(300, 0, 0);
    EXPECT_EQ(qRed(view.displayedImage().pixel(0, 0)), 255) << "clamped";
}

TEST_F(ImageViewTest, BlankLeavesOnlyTheBackground)
{
    view.setImage(test::patternImage(50, 50));
    view.blank();
    EXPECT_TRUE(view.image().isNull());
    EXPECT_TRUE(view.selection().isEmpty());
}
