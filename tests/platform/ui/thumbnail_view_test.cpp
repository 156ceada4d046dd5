// The thumbnail view: reduced pictures with captions, one selected item, and
// a selection signal for the user's picks only.
#include "platform/ui/thumbnail_view.h"

#include "test_support.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(ThumbnailView, KeepsReducedPicturesWithinTheBoxAndTheirCaptions)
{
    ThumbnailView view;
    view.setThumbnailSize(QSize(200, 120));
    view.addThumbnail(test::patternImage(640, 480), QStringLiteral("wide"));
    view.addThumbnail(test::patternImage(100, 400), QStringLiteral("tall"));
    view.addThumbnail(test::patternImage(50, 30), QStringLiteral("small"));
    EXPECT_EQ(view.thumbnail(0).size(), QSize(160, 120));
    EXPECT_EQ(view.thumbnail(1).size(), QSize(30, 120));
    EXPECT_EQ(view.thumbnail(2).size(), QSize(200, 120)) << "small pictures are fitted to the box too";
    EXPECT_EQ(view.caption(1), QStringLiteral("tall"));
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

    view.selectIndex(2);
    EXPECT_EQ(view.selectedIndex(), 2);
    view.removeThumbnail(2);
    view.clearThumbnails();
    EXPECT_TRUE(picked.isEmpty());

    for (int i = 0; i < 3; ++i)
        view.addThumbnail(test::patternImage(64, 48, i), QString::number(i));
    const QRect second = view.itemRect(1);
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
    EXPECT_EQ(QColor(shown.pixel(cell.left() + 2, cell.center().y())), QColor(0, 0, 128));
}
