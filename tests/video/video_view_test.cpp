// The video picture's view and the video window's frame: a zoomed picture is
// panned by a drag while a click still counts as a click, and the window keeps
// its controls at its smallest.
#include "platform/settings/app_settings.h"
#include "recording_doubles.h"
#include "test_support.h"
#include "video/video_view.h"
#include "video/video_window.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(VideoView, DragPansAZoomedPictureAndAClickStaysAClick)
{
    VideoView view;
    view.resize(200, 150);
    view.setPicture(test::patternImage(200, 150, 3));
    view.setZoom(400);
    view.show();
    QSignalSpy clicks(&view, &VideoView::pressed);

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 75));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(view.pan(), QPoint(0, 0));

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 75));
    QTest::mouseMove(&view, QPoint(140, 95));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(140, 95));
    EXPECT_EQ(clicks.count(), 1) << "a drag is not a click";
    EXPECT_EQ(view.pan(), QPoint(40, 20));

    // The pan stops where the picture's edge reaches the view's edge.
    for (int drag = 0; drag < 2; ++drag) {
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(&view, QPoint(190, 140));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(190, 140));
    }
    EXPECT_EQ(view.pan(), QPoint(300, 225));
    EXPECT_EQ(clicks.count(), 1);

    // A picture that fits does not move.
    view.setZoom(50);
    view.setPicture(test::patternImage(200, 150, 3));
    EXPECT_EQ(view.grab().toImage().pixelColor(1, 1), QColor(Qt::gray));
}

TEST(VideoWindowFrame, CannotBeMadeSmallerThanItsControls)
{
    AppSettings settings;
    RecordingSink sink;
    RecordingDialogs dialogs;
    Tform_video window(sink, settings, dialogs);
    window.show();
    window.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(window.width(), 695);
    test::saveScreenshot(window, QStringLiteral("video_window_minimum.png"));
    const QRect inside = window.rect();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window))
            continue;
        const QRect placed(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(placed)) << button->objectName().toStdString();
    }
}
