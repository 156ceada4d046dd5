// The "Transition effects" demonstration: the rendered loop of each effect
// between the two sample pictures, and what a new choice does to it.
#include "gif/gif_preview.h"
#include "gif/gif_transition_form.h"
#include "test_support.h"
#include "transitions/sample_pictures.h"

#include <QComboBox>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class TransitFormTest : public ::testing::Test {
protected:
    GifPreviewView* player() { return form.findChild<GifPreviewView*>(QStringLiteral("ResultPlayer")); }
    QComboBox* effect() { return form.findChild<QComboBox*>(QStringLiteral("EffectBox")); }

    // Waits (on the player's own timer) until picture `index` shows.
    bool waitForPicture(int index)
    {
        QSignalSpy shown(player(), &GifPreviewView::pictureShown);
        while (player()->currentIndex() != index) {
            if (!shown.wait(2000))
                return false;
        }
        return true;
    }

    // The first sample with columns 0 .. columns - 1 of the second.
    static QImage leftColumnsOfSecond(int columns)
    {
        QImage picture = SamplePicture1().convertToFormat(QImage::Format_RGB32);
        if (columns > 0)  // an empty source rectangle would mean the whole picture
            QPainter(&picture).drawImage(QPoint(0, 0), SamplePicture2(), QRect(0, 0, columns, 109));
        return picture;
    }

    TTransitForm form;
};

} // namespace

TEST_F(TransitFormTest, OpensPlayingCrossDissolveFromTheFirstPictureToTheSecond)
{
    EXPECT_EQ(form.windowTitle(), "Transition effects");
    EXPECT_EQ(form.size(), QSize(352, 321));
    EXPECT_EQ(effect()->count(), 24);
    EXPECT_EQ(effect()->currentText(), "CrossDissolve");
    ASSERT_EQ(player()->count(), 11);
    EXPECT_EQ(test::imageDifference(SamplePicture1(), player()->picture(0)), "");
    EXPECT_EQ(test::imageDifference(SamplePicture2(), player()->picture(10)), "");
    EXPECT_NE(test::imageDifference(SamplePicture1(), player()->picture(5)), "");
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(player()->displayTime(k), 100);
    EXPECT_TRUE(player()->playing());
    EXPECT_FALSE(player()->isHidden());
    EXPECT_EQ(form.findChild<QProgressBar*>()->value(), 0);
    EXPECT_EQ(form.findChild<QProgressBar*>()->maximum(), 11);
}

TEST_F(TransitFormTest, FadeOutInPassesThroughPlainWhiteAndLeftRightStartsWithFifteenColumns)
{
    effect()->setCurrentIndex(1);
    QImage white(150, 109, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(test::imageDifference(white, player()->picture(5)), "");

    effect()->setCurrentIndex(2);
    ASSERT_EQ(player()->count(), 11);
    EXPECT_EQ(test::imageDifference(leftColumnsOfSecond(15), player()->picture(1)), "");
}

TEST_F(TransitFormTest, AnotherEffectReplacesTheLoopWhilePlaying)
{
    form.show();
    ASSERT_TRUE(waitForPicture(3));
    effect()->setCurrentIndex(2);
    ASSERT_EQ(player()->count(), 11);
    EXPECT_EQ(player()->currentIndex(), 0);
    EXPECT_TRUE(player()->playing());
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(test::imageDifference(leftColumnsOfSecond(15 * i), player()->picture(i)), "") << "picture " << i;
    // It keeps looping: after the last picture the first follows.
    ASSERT_TRUE(waitForPicture(10));
    ASSERT_TRUE(waitForPicture(0));
}

TEST_F(TransitFormTest, AChoiceMadeWhileRenderingRestartsTheRendering)
{
    // The rendering of FadeOutIn lets events run after its first picture;
    // the choice of LeftRight made then must not mix into its loop.
    QTimer::singleShot(0, &form, [this] { effect()->setCurrentIndex(2); });
    effect()->setCurrentIndex(1);
    EXPECT_EQ(effect()->currentIndex(), 2);
    ASSERT_EQ(player()->count(), 11);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(test::imageDifference(leftColumnsOfSecond(15 * i), player()->picture(i)), "") << "picture " << i;
}

// A picture of the window mid-loop for a person to look at; only when the
// test program is run with --screenshot DIR.
TEST_F(TransitFormTest, Screenshot)
{
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save a picture of the window";
    effect()->setCurrentIndex(2);
    form.show();
    ASSERT_TRUE(waitForPicture(5));
    test::saveScreenshot(form, QStringLiteral("transition_demo.png"));
}
