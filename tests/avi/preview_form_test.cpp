// The AVI Creator's "Preview" driven as a user would: the window opens with
// the list's slides at the frame size, Play runs the show on a clock the test
// moves, Stop and closing end it. Run with --screenshot DIR to get a picture
// of the window half way through a transition.
#include "avi/avi_creator.h"
#include "avi/preview_form.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/thumbnail_view.h"
#include "transitions/slide_show_player.h"

#include "manual_clock.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// A colourful slide with its number.
QImage slidePicture(int number, QSize size)
{
    // Hues step by 97 degrees per number, e.g. slide 0 runs from hue 0 to 140 and slide 1 from 97
    // to 237, so neighbouring slides differ and image comparisons see each change.
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv((number * 97) % 360, 170, 240));
    gradient.setColorAt(1, QColor::fromHsv((number * 97 + 140) % 360, 220, 110));
    painter.fillRect(picture.rect(), gradient);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number + 1));
    return picture;
}

// Members are built in declaration order: the settings file needs dir, and the creator needs
// dialogs, store and the defaults its lambda reads when called.
struct Preview {
    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    SettingsStore store{dir.file("settings.ini")};
    SlideDefaults defaults{0, 2, 1};
    TfAviCreator creator{dialogs, store, [this] { return defaults; }, nullptr};
    test::ManualClock clock;
    QStringList files;

    // The clock must reach the preview's player before Play, so that only advance() moves time.
    Preview()
    {
        find<QSpinBox>(creator, "seFrameWidth")->setValue(320);
        find<QSpinBox>(creator, "seFrameHeight")->setValue(180);
        creator.previewForm().setClock(clock);
    }

    // Uses EXPECT_NE because ASSERT cannot return a pointer; a missing control is reported by name
    // and null is returned.
    template <typename T>
    T* find(QWidget& window, const char* name) const
    {
        T* control = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    template <typename T>
    T* control(const char* name) { return find<T>(creator.previewForm(), name); }

    // Inserts one slide per entry, then gives each its kind, duration and
    // transition time through the fields, as the user would.
    void insert(const std::vector<SlideDefaults>& slides)
    {
        for (size_t i = 0; i < slides.size(); ++i) {
            files << dir.file(QStringLiteral("slide%1.png").arg(i));
            EXPECT_TRUE(slidePicture(int(i), {160, 90}).save(files.back()));
        }
        // Queues the file list for the open dialog that btInsertClick shows.
        dialogs.answerOpenFiles(files);
        creator.btInsertClick();
        for (int i = 0; i < int(slides.size()); ++i) {
            // Selects slide i so that the fields below edit that slide.
            creator.SlideViewClick(i);
            find<QComboBox>(creator, "cbEffect")->setCurrentIndex(int(slides[size_t(i)].effect));
            find<QDoubleSpinBox>(creator, "seDuration")->setValue(slides[size_t(i)].duration);
            find<QDoubleSpinBox>(creator, "seTransition")->setValue(slides[size_t(i)].transition);
        }
        // Runs the creator's timer handler directly rather than waiting for its timer.
        creator.ControlTimerTimer();
    }

    void clickPreview() { find<QPushButton>(creator, "btPreview")->click(); }
    // Moves time in 10 ms steps with a tick after each, rounding up: 1995 ms gives 200 steps, 2000
    // ms.
    void advance(int64_t milliseconds)
    {
        for (int64_t t = 0; t < milliseconds; t += 10) {
            clock.advance(10);
            creator.previewForm().player().tick();
        }
    }
    QImage shown() { return control<ImageView>("ImageEnView1")->image(); }
};

} // namespace

// Slides hold 2 s, 2 s, 1 s with transitions of 1, 1.5 and 2 s; the first appears without its
// transition, and each later slide's transition starts when the previous hold ends.
TEST(PreviewWindow, OpensWithTheListAtTheFrameSizeAndPlaysItToTheEnd)
{
    Preview p;
    p.insert({{0, 2, 1}, {5, 2, 1.5}, {1, 1, 2}});
    p.clickPreview();
    TPreviewForm& form = p.creator.previewForm();
    auto* play = p.control<QPushButton>("btPlay");
    auto* stop = p.control<QPushButton>("btStop");
    auto* progress = p.control<QProgressBar>("ProgressBar1");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Preview");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window is the frame plus a fixed 30 by 95 pixels of border and controls.
    EXPECT_EQ(form.size(), QSize(320 + 30, 180 + 95));
    EXPECT_EQ(p.control<QWidget>("Panel1")->height(), 47);
    EXPECT_EQ(play->text(), "Play");
    EXPECT_EQ(stop->text(), "Stop");
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_EQ(progress->value(), 0);
    QImage background(320, 180, QImage::Format_RGB32);
    background.fill(0xfffeffffu);
    EXPECT_EQ(test::imageDifference(background, p.shown()), QString());

    play->click();
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(progress->value(), 1) << "a slide without a transition is there at once";
    const QImage first = p.shown();
    EXPECT_NE(test::imageDifference(background, first), QString());
    EXPECT_EQ(first.size(), QSize(320, 180)) << "stretched to the frame size";

    // One step short of slide 0's 2000 ms.
    p.advance(1990);
    EXPECT_EQ(test::imageDifference(first, p.shown()), QString()) << "held for its whole duration";
    p.advance(10 + 750);   // half way through slide 1's 1500 ms transition
    EXPECT_NE(test::imageDifference(first, p.shown()), QString());
    EXPECT_EQ(progress->value(), 1);

    // 750 ms more completes the 1500 ms transition, and the progress bar counts slide 1.
    p.advance(750);
    EXPECT_EQ(progress->value(), 2);
    const QImage second = p.shown();
    // 490 ms stays under the 500 ms that slide 1 is held after its transition.
    p.advance(490);
    EXPECT_EQ(test::imageDifference(second, p.shown()), QString()) << "held for duration − transition";
    // 10 ms ends slide 1's hold, then 1990 ms leaves slide 2's 2000 ms transition one step from
    // its end.
    p.advance(10 + 1990);
    EXPECT_EQ(progress->value(), 2) << "slide 2's transition takes 2000 ms";
    p.advance(10);
    EXPECT_EQ(progress->value(), 3);
    EXPECT_EQ(form.player().state(), SlideShowPlayer::State::Ended);
    EXPECT_TRUE(stop->isEnabled()) << "the last slide stays and Stop stays enabled";

    stop->click();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(test::imageDifference(background, p.shown()), QString());
    EXPECT_EQ(p.dialogs.unanswered(), 0);
}

TEST(PreviewWindow, ScreenshotHalfWayThroughATransition)
{
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save a picture of the window";
    Preview p;
    p.insert({{0, 1, 1}, {5, 3, 1.5}});
    p.clickPreview();
    p.control<QPushButton>("btPlay")->click();
    // Slide 0's 1000 ms hold, then half of slide 1's 1500 ms transition.
    p.advance(1000 + 750);
    test::saveScreenshot(p.creator.previewForm(), QStringLiteral("preview_mid_transition.png"));
}

TEST(PreviewWindow, StopOrCloseDuringATransitionEndsTheShowForGood)
{
    Preview p;
    p.insert({{0, 1, 1}, {7, 3, 2}, {0, 1, 1}});
    p.clickPreview();
    TPreviewForm& form = p.creator.previewForm();
    auto* play = p.control<QPushButton>("btPlay");
    auto* progress = p.control<QProgressBar>("ProgressBar1");

    play->click();
    // Slide 0 holds 1000 ms, so at 1500 ms the show is 500 ms into slide 1's 2000 ms transition.
    p.advance(1500);
    ASSERT_EQ(form.player().state(), SlideShowPlayer::State::InTransition);
    p.control<QPushButton>("btStop")->click();
    p.advance(5000);   // the transition's end and the hold would both have come by now
    EXPECT_EQ(form.player().state(), SlideShowPlayer::State::Idle);
    EXPECT_EQ(progress->value(), 0);

    // Escape is Stop; the window stays.
    play->click();
    p.advance(1500);
    // sendEvent delivers the key at once, so the state check follows it directly.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    p.advance(5000);
    EXPECT_EQ(form.player().state(), SlideShowPlayer::State::Idle);
    EXPECT_TRUE(form.isVisible());

    play->click();
    p.advance(1500);
    form.close();
    EXPECT_FALSE(form.isVisible());
    p.advance(5000);
    EXPECT_EQ(form.player().state(), SlideShowPlayer::State::Idle);
    EXPECT_FALSE(p.control<QPushButton>("btStop")->isEnabled());

    // "Preview" again opens the window with the list as it is now.
    p.dialogs.answerConfirm(true);
    p.find<ThumbnailView>(p.creator, "SlideView")->selectIndex(2);
    p.creator.btRemoveClick();
    p.clickPreview();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(progress->maximum(), 2);
}

TEST(PreviewWindow, ASlideFileThatIsGoneStopsTheShowWithOneMessage)
{
    Preview p;
    p.insert({{0, 1, 1}, {3, 2, 1}});
    // The file goes after insertion, so the list still holds slide 1 and the failure comes only
    // when the show reaches it.
    ASSERT_TRUE(QFile::remove(p.files[1]));
    p.clickPreview();
    p.control<QPushButton>("btPlay")->click();
    // 3000 ms passes slide 0's 1000 ms hold and slide 1's 1000 ms transition, yet only one error
    // may be shown for the missing file.
    p.advance(3000);
    ASSERT_EQ(p.dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    EXPECT_TRUE(p.dialogs.texts(ScriptedDialogs::Kind::Error).front().startsWith(p.files[1] + ": "))
        << p.dialogs.texts(ScriptedDialogs::Kind::Error).front().toStdString();
    EXPECT_FALSE(p.control<QPushButton>("btStop")->isEnabled());
    EXPECT_EQ(p.control<QProgressBar>("ProgressBar1")->value(), 0);
}
