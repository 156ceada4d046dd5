// The thumbnail view: reduced pictures with captions, one selected item, and
// a selection signal for the user's picks only.
#include "platform/ui/thumbnail_view.h"

#include "test_support.h"

#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <utility>

TEST(ThumbnailView, KeepsReducedPicturesWithinTheBoxAndTheirCaptions)
{
    ThumbnailView view;
    view.setThumbnailSize(QSize(200, 120));
    view.addThumbnail(test::patternImage(640, 480), QStringLiteral("wide"));
    view.addThumbnail(test::patternImage(100, 400), QStringLiteral("tall"));
    view.addThumbnail(test::patternImage(50, 30), QStringLiteral("small"));
    // 640×480 in a 200×120 box scales by min(200/640, 120/480) = 0.25, giving 160×120.
    EXPECT_EQ(view.thumbnail(0).size(), QSize(160, 120));
    // 100×400 scales by min(200/100, 120/400) = 0.3, giving 30×120.
    EXPECT_EQ(view.thumbnail(1).size(), QSize(30, 120));
    // 50×30 scales up by min(4, 4) = 4, filling the box exactly.
    EXPECT_EQ(view.thumbnail(2).size(), QSize(200, 120)) << "small pictures are fitted to the box too";
    EXPECT_EQ(view.caption(1), QStringLiteral("tall"));
    // A view with thumbnails but no pick starts with no selection.
    EXPECT_EQ(view.selectedIndex(), -1);
}

TEST(ThumbnailView, OnlyTheUsersPicksAreReported)
{
    ThumbnailView view;
    view.resize(229, 400);
    view.show();
    QList<int> picked;
    QObject::connect(&view, &ThumbnailView::userSelected, [&](int index) { picked << index; });
    for (int i = 0; i < 3; ++i)
        view.addThumbnail(test::patternImage(64, 48, i), QString::number(i));

    // Selecting, removing and clearing from code must not emit `userSelected`.
    view.selectIndex(2);
    EXPECT_EQ(view.selectedIndex(), 2);
    view.removeThumbnail(2);
    view.clearThumbnails();
    EXPECT_TRUE(picked.isEmpty());

    for (int i = 0; i < 3; ++i)
        view.addThumbnail(test::patternImage(64, 48, i), QString::number(i));
    const QRect second = view.itemRect(1);
    // A click picks row 1, then Down moves the pick to row 2; both are reported, in order.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    EXPECT_EQ(picked, (QList<int>{1, 2}));
    EXPECT_EQ(view.selectedIndex(), 2);
}

TEST(ThumbnailView, SelectedItemHasANavyFrame)
{
    ThumbnailView view;
    view.resize(229, 400);
    view.show();
    view.addThumbnail(test::patternImage(64, 48), QStringLiteral("one"));
    view.selectIndex(0);
    const QRect cell = view.itemRect(0);
    const QImage shown = view.viewport()->grab().toImage();
    // Two pixels inside the cell's left edge, at half its height, must be navy.
    EXPECT_EQ(QColor(shown.pixel(cell.left() + 2, cell.center().y())), QColor(0, 0, 128));
}

namespace {

// A shown view of `count` small thumbnails captioned by their index.
void fill(ThumbnailView& view, int count)
{
    view.setThumbnailSize(QSize(40, 30));
    view.resize(120, 300);
    view.show();
    for (int i = 0; i < count; ++i)
        view.addThumbnail(test::patternImage(40, 30, quint32(i % 7)), QString::number(i));
}

} // namespace

TEST(ThumbnailView, KeysMoveTheSelectionAsAUsersPick)
{
    ThumbnailView view;
    fill(view, 20);
    // Whole rows that fit in the viewport, the step the page keys are expected to move by.
    const int page = view.viewport()->height() / view.itemRect(0).height();
    // At least two rows per page keep the page cases apart from the single-step ones.
    ASSERT_GE(page, 2);
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // From -1 (no selection) Down and End still pick. PageDown from 18 stops at the last row, 19,
    // and PageUp never goes below 0.
    const Case cases[] = {{5, Qt::Key_Up, 4},      {5, Qt::Key_Down, 6},          {5, Qt::Key_Home, 0},
                          {5, Qt::Key_End, 19},    {5, Qt::Key_PageDown, 5 + page}, {5, Qt::Key_PageUp, std::max(5 - page, 0)},
                          {18, Qt::Key_PageDown, 19}, {-1, Qt::Key_Down, 0},        {-1, Qt::Key_End, 19}};
    for (const Case& c : cases) {
        view.selectIndex(c.from);
        QList<int> picked;
        const auto connection =
            QObject::connect(&view, &ThumbnailView::userSelected, [&](int index) { picked << index; });
        QTest::keyClick(view.viewport(), c.key);
        // Disconnecting keeps the lambda from writing to `picked` after this iteration's list is
        // gone.
        QObject::disconnect(connection);
        EXPECT_EQ(picked, QList<int>{c.to}) << c.from << " key " << c.key;
        EXPECT_EQ(view.selectedIndex(), c.to);
        // The new pick is scrolled fully into view, not just partly.
        EXPECT_TRUE(view.viewport()->rect().contains(view.itemRect(c.to))) << "the new pick is shown whole";
    }

    // Keys that cannot move the selection further report nothing.
    QList<int> picked;
    QObject::connect(&view, &ThumbnailView::userSelected, [&](int index) { picked << index; });
    // From row 0, Up and Home cannot move, so neither may report a pick.
    view.selectIndex(0);
    QTest::keyClick(view.viewport(), Qt::Key_Up);
    QTest::keyClick(view.viewport(), Qt::Key_Home);
    EXPECT_TRUE(picked.isEmpty());
}

// The program highlights a new frame; a click on it must still reach the
// editor. A press on the empty space below the last row changes nothing.
TEST(ThumbnailView, AClickOnTheHighlightedThumbnailIsAPickToo)
{
    ThumbnailView view;
    fill(view, 2);
    QList<int> picked;
    QObject::connect(&view, &ThumbnailView::userSelected, [&](int index) { picked << index; });
    view.selectIndex(1);
    // Row 1 is already selected from code, yet clicking it reports 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.itemRect(1).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.itemRect(0).center());
    // Two rows leave empty space at the viewport's bottom; a press there reports nothing and keeps
    // row 0 selected.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.viewport()->height() - 2));
    EXPECT_EQ(picked, (QList<int>{1, 0}));
    EXPECT_EQ(view.selectedIndex(), 0);
    EXPECT_EQ(view.indexAt(QPoint(5, view.viewport()->height() - 2)), -1);
}

TEST(ThumbnailView, TheSelectionStaysWithItsThumbnail)
{
    struct Case {
        const char* change;
        std::function<void(ThumbnailView&)> apply;
        int selectedAfter;  // starting from 2 of 0 … 4
    };
    const QImage picture = test::patternImage(40, 30);
    // Starting at row 2 of five: inserting at 0 pushes it to 3. Moving 0 to 3 pulls it up to 1.
    // Moving 4 to 0 pushes it to 3. Removing row 2 leaves the next one at index 2.
    const Case cases[] = {
        {"insert before", [&](ThumbnailView& v) { v.insertThumbnail(0, picture, QStringLiteral("new")); }, 3},
        {"insert after", [&](ThumbnailView& v) { v.insertThumbnail(4, picture, QStringLiteral("new")); }, 2},
        {"remove before", [](ThumbnailView& v) { v.removeThumbnail(1); }, 1},
        {"remove it: the next takes its place", [](ThumbnailView& v) { v.removeThumbnail(2); }, 2},
        {"move it down", [](ThumbnailView& v) { v.moveThumbnail(2, 4); }, 4},
        {"move one past it", [](ThumbnailView& v) { v.moveThumbnail(0, 3); }, 1},
        {"move one in front of it", [](ThumbnailView& v) { v.moveThumbnail(4, 0); }, 3},
        {"clear", [](ThumbnailView& v) { v.clearThumbnails(); }, -1},
    };
    for (const Case& c : cases) {
        ThumbnailView view;
        fill(view, 5);
        view.selectIndex(2);
        const QString selectedCaption = view.caption(2);
        QList<int> picked;
        QObject::connect(&view, &ThumbnailView::userSelected, [&](int index) { picked << index; });
        c.apply(view);
        EXPECT_EQ(view.selectedIndex(), c.selectedAfter) << c.change;
        EXPECT_TRUE(picked.isEmpty()) << c.change;
        // Only moves and inserts keep the very same item selected, so only they check its caption.
        if (QByteArray(c.change).startsWith("move") || QByteArray(c.change).startsWith("insert")) {
            EXPECT_EQ(view.caption(view.selectedIndex()), selectedCaption) << c.change;
        }
    }

    // The selected item is the last one, so there is no next to take its place.
    ThumbnailView last;
    fill(last, 3);
    last.selectIndex(2);
    last.removeThumbnail(2);
    EXPECT_EQ(last.selectedIndex(), 1) << "removing the last one selects the new last";
}

// Scrolling moves what stays on screen and paints only what comes in; the
// result must be what a full repaint at that position shows.
TEST(ThumbnailView, AScrolledListLooksAsIfPaintedAfresh)
{
    ThumbnailView scrolled;
    fill(scrolled, 1000);
    // Repainting after each selection leaves older paints in the viewport, which the scroll below
    // must not bring back.
    for (int i = 0; i < 40; i += 3) {
        scrolled.selectIndex(i);
        scrolled.viewport()->repaint();
    }
    // Selecting 999 scrolls to the end; moving up 7 pixels then gives a partial scroll.
    scrolled.selectIndex(999);
    scrolled.viewport()->repaint();
    scrolled.verticalScrollBar()->setValue(scrolled.verticalScrollBar()->value() - 7);
    scrolled.viewport()->repaint();

    ThumbnailView fresh;
    fill(fresh, 1000);
    fresh.selectIndex(999);
    // The fresh view paints once at the same scroll position.
    fresh.verticalScrollBar()->setValue(scrolled.verticalScrollBar()->value());
    // Row 999 must be on screen in the fresh view, so the comparison covers it.
    EXPECT_EQ(fresh.indexAt(fresh.itemRect(999).center()), 999);
    // An empty difference means the two viewports match pixel for pixel.
    EXPECT_EQ(test::imageDifference(fresh.viewport()->grab().toImage(), scrolled.viewport()->grab().toImage()), "");
}

namespace {

// The parts of a widget painted since the last call.
class PaintRecorder : public QObject {
public:
    // The filter sees every paint event the widget gets.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion take()
    {
        // Pending updates are delivered first, so they are recorded before the region is returned.
        QCoreApplication::processEvents();
        // The region is returned and reset, so each call reports only what came after the previous
        // call.
        return std::exchange(painted_, QRegion());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the widget still paint.
        return false;
    }

private:
    QRegion painted_;
};

} // namespace

// A thousand slides added one by one must not repaint the list a thousand
// times: what is added or removed repaints the rows it moves, and only
// those on screen.
TEST(ThumbnailView, AddingAndRemovingRepaintsOnlyTheRowsOnScreenThatMove)
{
    ThumbnailView view;
    fill(view, 20);
    PaintRecorder painted(view.viewport());
    // Discards the paints from showing and filling the view.
    painted.take();

    // With 20 rows in a 300-pixel viewport, rows 15 and 18 lie below the screen, so neither change
    // may paint.
    view.insertThumbnail(15, test::patternImage(40, 30), QStringLiteral("below the screen"));
    view.removeThumbnail(18);
    EXPECT_TRUE(painted.take().isEmpty());

    view.insertThumbnail(1, test::patternImage(40, 30), QStringLiteral("second"));
    const QRegion moved = painted.take();
    // Inserting at 1 moves rows 1 and below; row 0 is not repainted.
    EXPECT_FALSE(moved.intersects(view.itemRect(0))) << "the first row stays";
    EXPECT_TRUE(moved.contains(view.itemRect(1).center()));

    // Removing row 0 moves every row up, so the new row 0, "second", is repainted.
    view.removeThumbnail(0);
    EXPECT_TRUE(painted.take().contains(view.itemRect(0).center()));
    EXPECT_EQ(view.caption(0), QStringLiteral("second"));
}
