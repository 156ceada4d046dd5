// The video window driven through its controls, over indexed clips.
#include "../platform/media/media_fixtures.h"
#include "platform/settings/app_settings.h"
#include "recording_doubles.h"
#include "video/open_routing.h"
#include "video/video_view.h"
#include "video/video_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using fixtures::kFrameTime;
// Positions are counted in units of 100 ns. The clip's 200 frames over 8 s run at 25 per second,
// so one frame lasts 400,000 units.
constexpr int64_t kSecond = 10'000'000;

// One 8-second AVI of 200 frames for the whole program.
QString clipPath()
{
    // The statics build the clip once per test program, and the scratch directory lives until
    // exit, so every test opens the same file.
    static test::ScratchDir dir;
    static const QString path = fixtures::makeIndexedClip(dir.file("CLIP.AVI"), fixtures::clipKinds().front());
    return path;
}

class VideoWindow : public ::testing::Test {
protected:
    // Settings get intervals that are not the defaults before the window is built.
    // StartsWithTheDesignedControlsAndIntervals then expects 60 and 100, which shows that
    // constructing the window writes its own defaults back.
    void SetUp() override
    {
        settings.rateTime = 12.5;
        settings.rateFrame = 250;
        window = std::make_unique<Tform_video>(sink, settings, dialogs);
        window->show();
    }

    template <typename T>
    T* control(const char* name)
    {
        // findChild searches every descendant by object name. A control that is not found is
        // reported with its name.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // click() emits clicked at once, so the slot has finished, including any range run, when the
    // helper returns.
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    void type(const char* name, const QString& text) { control<QLineEdit>(name)->setText(text); }
    QString timeLabel() { return control<QLabel>("VTimeLabel")->text(); }

    // Opens the clip as File > "Open" does and waits for its first frame.
    void openClip(const QString& path = clipPath())
    {
        // The spy is connected before the open, so a first frame that arrives quickly is not
        // missed.
        QSignalSpy frames(&window->engine(), &MediaEngine::newFrame);
        window->setSourceFile(path);
        window->requestOpen();
        window->Open();
        // ASSERT inside a helper leaves only the helper. The wait gives up after 5 s.
        ASSERT_TRUE(frames.wait(5000));
        // Lets queued updates reach the widgets, such as the title and the size set from the first
        // frame.
        QCoreApplication::processEvents();
    }
    // Goto in Time format, leaving the engine paused.
    void gotoSeconds(int seconds)
    {
        // Hours and minutes are set to zero so that the whole number of seconds alone decides the
        // position. For example, 3 gives frame 75 at 25 frames per second.
        type("VEdit2", "0");
        type("VEdit4", "0");
        type("VEdit5", QString::number(seconds));
        click("VGotoButton");
    }
    // frameIndexOf reads the index drawn into the fixture's picture, so the check is made on the
    // pixels shown and not on a position that is reported.
    int shownFrame() { return fixtures::frameIndexOf(window->findChild<VideoView*>("VImageEnView1")->picture()); }

    AppSettings settings;
    RecordingSink sink;
    RecordingDialogs dialogs;
    std::unique_ptr<Tform_video> window;
};

TEST_F(VideoWindow, StartsWithTheDesignedControlsAndIntervals)
{
    EXPECT_EQ(window->windowTitle(), "Video");
    // SetUp wrote 12.5 and 250, so these values show that the window replaced them.
    EXPECT_EQ(settings.rateTime, 60.0);
    EXPECT_EQ(settings.rateFrame, 100);
    EXPECT_EQ(control<QDoubleSpinBox>("VSamplingValueTime")->value(), 60.0);
    EXPECT_EQ(control<QSpinBox>("VSamplingValueFrame")->value(), 100);
    EXPECT_EQ(timeLabel(), "0:00:00 / 0:00:00");
    EXPECT_EQ(control<QLabel>("VLabel18")->text(), "Zoom: 100%");
    EXPECT_TRUE(control<QToolButton>("VPlayButton")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("VPauseButton")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("VStopButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("VbtAbort")->isEnabled());
    // Before any clip is open, only the time format is offered. Opening the AVI raises the count
    // to two.
    EXPECT_EQ(control<QComboBox>("VFormatComboBox")->count(), 1);
    EXPECT_GE(window->width(), 695);

    struct Range { const char* name; int minimum, maximum, value; };
    // Each row gives a slider's expected minimum, maximum and start value. The name is streamed
    // into each failure so the failing row can be found.
    for (const Range& r : {Range{"VTrackBar2", 25, 400, 100}, Range{"VTrackBar3", -255, 255, 0},
                           Range{"VTrackBar4", -255, 255, 0}, Range{"VTrackBar5", -255, 255, 0},
                           Range{"VTrackBar6", -255, 255, 0}, Range{"VTrackBar7", -100, 100, 0}}) {
        const QSlider* slider = control<QSlider>(r.name);
        EXPECT_EQ(slider->minimum(), r.minimum) << r.name;
        EXPECT_EQ(slider->maximum(), r.maximum) << r.name;
        EXPECT_EQ(slider->value(), r.value) << r.name;
    }
    struct Hint { const char* name; const char* hint; };
    // Tooltips are compared as exact strings, wording and spelling included.
    for (const Hint& h : {Hint{"VPlayButton", "Play"}, Hint{"VStepMButton", "Backward"},
                          Hint{"VGotoButton", "jumps to a specified position"}, Hint{"VbtCapture", "Captures a current frame"},
                          Hint{"VbtnDefault", "reset for CHANNELS and ADJUST"}, Hint{"VEdit1", "IN point (hours/minutes/seconds)"},
                          Hint{"VbtRangeSave", "Saves a frames of the specified range to disk"}})
        EXPECT_EQ(control<QWidget>(h.name)->toolTip(), h.hint) << h.name;
}

TEST_F(VideoWindow, OpeningAnAviPlaysItAndOffersFrameFormat)
{
    openClip();
    // The title is the file name followed by the picture's width and height.
    EXPECT_EQ(window->windowTitle(), "CLIP.AVI [96x64]");
    EXPECT_EQ(window->frameCount(), 200u);
    EXPECT_EQ(control<QComboBox>("VFormatComboBox")->count(), 2);
    // A freshly opened AVI plays at once, so Play is disabled while Pause takes over.
    EXPECT_EQ(window->engine().state(), MediaEngine::Running);
    EXPECT_FALSE(control<QToolButton>("VPlayButton")->isEnabled());
    // A small first frame keeps the designed size and puts the window on top.
    EXPECT_EQ(window->size(), QSize(695, 470));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);

    click("VPauseButton");
    EXPECT_EQ(window->engine().state(), MediaEngine::Paused);
    // How far playback got before the pause is not fixed, so only the 8 s duration at the end of
    // the label is checked.
    EXPECT_TRUE(timeLabel().endsWith(" / 0:00:08")) << timeLabel().toStdString();
}

TEST_F(VideoWindow, OpeningAnotherFileClearsTheFrameFormat)
{
    openClip();
    test::ScratchDir dir;
    // A 50-frame .mov from the last clip kind replaces the AVI.
    const QString mov = fixtures::makeIndexedClip(dir.file("other.mov"), fixtures::clipKinds().back(), 50);
    openClip(mov);
    // With the new file, frameCount drops to 0 and the frame format is withdrawn, leaving a single
    // entry.
    EXPECT_EQ(window->frameCount(), 0u);
    EXPECT_EQ(control<QComboBox>("VFormatComboBox")->count(), 1);
}

TEST_F(VideoWindow, GotoAcceptsTheDurationAndRefusesBeyondIt)
{
    openClip();
    gotoSeconds(3);
    EXPECT_EQ(window->engine().state(), MediaEngine::Paused);
    EXPECT_EQ(timeLabel(), "0:00:03 / 0:00:08");
    // 3 s at 25 frames per second is frame 75.
    EXPECT_EQ(shownFrame(), 75);
    gotoSeconds(8);
    // Going to exactly 8 s, the duration, is accepted without any message.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The end shows the last frame, and the marker stands where that frame starts.
    EXPECT_EQ(shownFrame(), 199);
    // The marker stands at 199 × 400,000 = 79,600,000 units and not at 80,000,000.
    EXPECT_EQ(window->markerPosition(), 199 * fixtures::kFrameTime);
    gotoSeconds(9);
    // 9 s is past the 8 s duration. The message has a CRLF between its two sentences, and the
    // marker keeps the last accepted position.
    EXPECT_EQ(dialogs.shown, QStringList{"Out of range.\r\nDefine time correctly."});
    EXPECT_EQ(window->markerPosition(), 199 * fixtures::kFrameTime);
}

TEST_F(VideoWindow, FrameFormatCountsFramesInLabelGotoAndStep)
{
    openClip();
    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    // Choosing the frame format swaps the time fields for a single frame field.
    EXPECT_TRUE(control<QLineEdit>("VGotoFrameEdit")->isVisible());
    EXPECT_FALSE(control<QLineEdit>("VEdit2")->isVisible());
    type("VGotoFrameEdit", "120");
    click("VGotoButton");
    // The frame format shows "current / count".
    EXPECT_EQ(timeLabel(), "120 / 200");
    EXPECT_EQ(shownFrame(), 120);
    control<QSpinBox>("VStepValueFrame")->setValue(3);
    // 120 + 3 = 123. Two backward steps of 3 then give 117.
    click("VStepPButton");
    EXPECT_EQ(timeLabel(), "123 / 200");
    EXPECT_EQ(shownFrame(), 123);
    click("VStepMButton");
    click("VStepMButton");
    EXPECT_EQ(shownFrame(), 117);
}

TEST_F(VideoWindow, SwitchingTheFormatRewritesThePositionAtOnce)
{
    openClip();
    gotoSeconds(3);
    QComboBox* format = control<QComboBox>("VFormatComboBox");
    // The first pair names its type, so the braced pairs after it deduce from it. Each switch
    // rewrites the label from the same position: 3 s is frame 75 of 200.
    for (const auto& [index, shown] : {std::pair{1, "75 / 200"}, {0, "0:00:03 / 0:00:08"}, {1, "75 / 200"}}) {
        format->setCurrentIndex(index);
        EXPECT_EQ(timeLabel(), shown);
    }
}

TEST_F(VideoWindow, SpacePlaysAndPausesLeftAndRightStep)
{
    openClip();
    window->activateWindow();
    // Key clicks need an active window, so the test stops if the platform cannot activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    type("VGotoFrameEdit", "120");
    click("VGotoButton");
    control<QSpinBox>("VStepValueFrame")->setValue(1);
    // Focus is given to the window itself so that the key clicks are delivered to it.
    window->setFocus();

    // With a step of 1 frame, Right moves 120 to 121, and Left twice moves it to 119.
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(shownFrame(), 121);
    QTest::keyClick(window.get(), Qt::Key_Left);
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(shownFrame(), 119);

    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(window->engine().state(), MediaEngine::Running);
    // While the window plays, Pause becomes available.
    EXPECT_TRUE(control<QToolButton>("VPauseButton")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Space);
    // The check only says the engine is no longer Running, so either Paused or Stopped is accepted
    // after the second Space.
    EXPECT_NE(window->engine().state(), MediaEngine::Running);
    EXPECT_TRUE(control<QToolButton>("VPlayButton")->isEnabled());
}

// At 30000/1001 no frame starts on a whole 100 ns unit: the picture shown,
// the frame number shown and the caption of a capture still agree, after
// Goto, Step and in a range capture.
TEST_F(VideoWindow, PictureLabelAndCaptionAgreeAtNtscRate)
{
    test::ScratchDir dir;
    // 60 frames at 30000/1001, about 29.97 per second. Frame 1 starts 1001/30000 s in, which is
    // 333,666.67 units, so it falls between two whole units.
    const QString ntsc = fixtures::makeIndexedClipAt(dir.file("NTSC.AVI"), fixtures::clipKinds().front(), 60,
                                                     QStringLiteral("30000/1001"));
    openClip(ntsc);
    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    // Each pass goes to a frame, steps one forward and captures. The last pass moves from 58 to
    // 59, the final one of the 60 frames.
    for (const int frame : {0, 1, 3, 30, 58}) {
        type("VGotoFrameEdit", QString::number(frame));
        click("VGotoButton");
        EXPECT_EQ(timeLabel(), QStringLiteral("%1 / 60").arg(frame));
        EXPECT_EQ(shownFrame(), frame);
        click("VStepPButton");
        EXPECT_EQ(timeLabel(), QStringLiteral("%1 / 60").arg(frame + 1));
        EXPECT_EQ(shownFrame(), frame + 1);
        click("VbtCapture");
        ASSERT_FALSE(sink.frames.empty());
        // In the frame format, a caption is the file name followed directly by the frame number,
        // with no separator.
        EXPECT_EQ(sink.frames.back().caption, QStringLiteral("NTSC.AVI%1").arg(frame + 1));
        EXPECT_EQ(fixtures::frameIndexOf(sink.frames.back().picture), frame + 1);
    }
    sink.frames.clear();
    type("VInFrame", "0");
    type("VOutFrame", "6");
    control<QSpinBox>("VSamplingValueFrame")->setValue(1);
    click("VbtCaptureRange");
    // From frame 0 to frame 6 inclusive, every frame, is 7 samples.
    ASSERT_EQ(sink.frames.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sink.frames[i].caption, QStringLiteral("NTSC.AVI%1").arg(i));
        EXPECT_EQ(fixtures::frameIndexOf(sink.frames[i].picture), i);
    }
}

// A program stream whose clock starts at 0.54 s: the time shown, the picture
// and the caption of every sample of a range capture agree.
TEST_F(VideoWindow, ProgramStreamThatStartsLateKeepsItsTimesInTheWindow)
{
    test::ScratchDir dir;
    // 100 frames at 25 per second make 4 s, whose clock starts at 0.54 s.
    const QString late = fixtures::makeIndexedClipAt(dir.file("late.mpg"), fixtures::clipKinds()[1], 100,
                                                     QStringLiteral("25"), QStringLiteral("0.54"));
    openClip(late);
    gotoSeconds(3);
    // Times count from the stream's first frame, so the total reads 0:00:04 and 3 s shows frame
    // 75, not a frame shifted by 0.54 s.
    EXPECT_EQ(timeLabel(), "0:00:03 / 0:00:04");
    EXPECT_EQ(shownFrame(), 75);
    type("VEdit7", "1");
    type("VEdit10", "3");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(0.4);
    click("VbtCaptureRange");
    // From 1 s to 3 s every 0.4 s gives six samples. Each 0.4 s is 10 frames at 25 per second, so
    // the frames are 25, 35, … 75.
    const QStringList captions{"late.mpg_00-00-01-00", "late.mpg_00-00-01-40", "late.mpg_00-00-01-80",
                               "late.mpg_00-00-02-20", "late.mpg_00-00-02-60", "late.mpg_00-00-03-00"};
    ASSERT_EQ(sink.frames.size(), size_t(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(sink.frames[i].caption, captions[i]);
        EXPECT_EQ(fixtures::frameIndexOf(sink.frames[i].picture), 25 + 10 * i) << captions[i].toStdString();
    }
}

TEST_F(VideoWindow, StepsPastEitherEndDoNothing)
{
    openClip();
    gotoSeconds(0);
    // The default step of 1 s from 0 would go below zero, so the position stays at 0.
    click("VStepMButton"); // 1 s back from 0
    EXPECT_EQ(window->engine().currentPosition(), 0);
    control<QDoubleSpinBox>("VStepValueTime")->setValue(0.5);
    click("VStepPButton");
    // 0.5 s is 5,000,000 units.
    EXPECT_EQ(window->engine().currentPosition(), 5'000'000);
    control<QDoubleSpinBox>("VStepValueTime")->setValue(1);
    click("VStepMButton"); // 1 s back from 0.5 s
    // 0.5 − 1 is below zero, and the step is refused as a whole rather than cut to 0.
    EXPECT_EQ(window->engine().currentPosition(), 5'000'000);
    gotoSeconds(7);
    control<QDoubleSpinBox>("VStepValueTime")->setValue(0.6);
    click("VStepPButton");
    // 7 s + 0.6 s = 7.6 s.
    EXPECT_EQ(window->engine().currentPosition(), 76'000'000);
    click("VStepPButton"); // 8.2 s is past the end
    // A step past the duration is refused without any message.
    EXPECT_EQ(window->engine().currentPosition(), 76'000'000);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(VideoWindow, TheEndOfTheMediaStopsAndRewinds)
{
    openClip();
    // The spy is connected before Play, so the end-of-media notification is caught.
    QSignalSpy events(&window->engine(), &MediaEngine::eventNotify);
    click("VPauseButton"); // goto leaves the buttons as they were
    gotoSeconds(7);
    click("VPlayButton");
    EXPECT_EQ(window->engine().state(), MediaEngine::Running);
    // From 7 s the clip ends after about 1 s. On a timeout, the message streams the state and the
    // position.
    ASSERT_TRUE(events.wait(5000)) << window->engine().state() << " " << window->engine().currentPosition();
    EXPECT_EQ(window->engine().state(), MediaEngine::Stopped);
    // At the end, the engine is stopped and rewound to 0, and the buttons show the stopped state.
    EXPECT_EQ(window->engine().currentPosition(), 0);
    EXPECT_TRUE(control<QToolButton>("VPlayButton")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("VPauseButton")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("VStopButton")->isEnabled());
}

TEST_F(VideoWindow, RulerPressSeeksToThePointUnderTheMouse)
{
    openClip();
    click("VPauseButton");
    QWidget* ruler = control<QWidget>("VPaintBox1");
    // The ruler's track is taken as the box's width less 25 pixels at each end.
    const int length = ruler->width() - 50;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(25 + length / 2, 22));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(25 + length / 2, 22));
    // The position is offset / length × 8 s. For example, a width of 650 gives a length of 600,
    // and 300 pixels in gives 40,000,000 units, which is frame 100.
    const int64_t expected = int64_t(length / 2) * 8 * kSecond / length;
    EXPECT_EQ(window->markerPosition(), expected);
    EXPECT_EQ(shownFrame(), int(expected / kFrameTime));
    // x = 10 lies inside the 25-pixel margin.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(10, 22)); // left of the ruler: ignored
    EXPECT_EQ(window->markerPosition(), expected);
}

TEST_F(VideoWindow, ChannelBarsChangeTheDisplayOnly)
{
    openClip();
    gotoSeconds(2);
    const VideoView* view = window->findChild<VideoView*>("VImageEnView1");
    const QImage before = view->picture();
    control<QSlider>("VTrackBar6")->setValue(100);
    // Moving VTrackBar6 also moves VTrackBar4 to the same value.
    EXPECT_EQ(control<QSlider>("VTrackBar4")->value(), 100);
    control<QSlider>("VTrackBar7")->setValue(50);
    EXPECT_EQ(view->adjustment().blue, 100);
    click("VbtCapture");
    ASSERT_EQ(sink.frames.size(), 1u);
    // imageDifference returns an empty string for equal images, so the captured frame carries none
    // of the display's channel changes.
    EXPECT_EQ(test::imageDifference(before, sink.frames[0].picture), "");
    click("VbtnDefault");
    // The reset leaves the adjustment neutral and the zoom at 100%.
    EXPECT_TRUE(view->adjustment().isNeutral());
    EXPECT_EQ(control<QLabel>("VLabel18")->text(), "Zoom: 100%");
}

TEST_F(VideoWindow, SingleCaptureCaptionsAndPlayState)
{
    openClip();
    gotoSeconds(2);
    click("VbtCapture");
    ASSERT_EQ(sink.frames.size(), 1u);
    // A time caption is the file name, an underscore and hh-mm-ss-cc. 2 s is frame 50.
    EXPECT_EQ(sink.frames[0].caption, "CLIP.AVI_00-00-02-00");
    EXPECT_EQ(fixtures::frameIndexOf(sink.frames[0].picture), 50);
    // A capture taken while paused leaves the engine paused.
    EXPECT_EQ(window->engine().state(), MediaEngine::Paused);

    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    click("VbtCapture");
    ASSERT_EQ(sink.frames.size(), 2u);
    // The same frame in the frame format gives the caption name + number.
    EXPECT_EQ(sink.frames[1].caption, "CLIP.AVI50");

    // While playing: pause, add, play on.
    click("VPlayButton");
    click("VbtCapture");
    EXPECT_EQ(sink.frames.size(), 3u);
    EXPECT_EQ(window->engine().state(), MediaEngine::Running);
}

TEST_F(VideoWindow, RangeCaptureAddsEverySample)
{
    openClip();
    type("VEdit7", "1");
    type("VEdit10", "3");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(0.5);
    // The spin box writes straight into settings.rateTime.
    EXPECT_EQ(settings.rateTime, 0.5);
    click("VbtCaptureRange");
    ASSERT_EQ(sink.frames.size(), 5u);
    // 1.0, 1.5, 2.0, 2.5 and 3.0 s times 25 give 25, 37.5, 50, 62.5 and 75. The half frames fall
    // to 37 and 62.
    const int expected[] = {25, 37, 50, 62, 75};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(fixtures::frameIndexOf(sink.frames[i].picture), expected[i]) << i;
    EXPECT_EQ(sink.frames[1].caption, "CLIP.AVI_00-00-01-50");
    EXPECT_EQ(window->engine().state(), MediaEngine::Paused);
    // Once the run is over, Abort is disabled and the progress gauge is hidden.
    EXPECT_FALSE(control<QPushButton>("VbtAbort")->isEnabled());
    EXPECT_FALSE(control<QWidget>("VGauge1")->isVisible());
}

TEST_F(VideoWindow, StopEndsTheRunBeforeTheNextSample)
{
    openClip();
    type("VEdit7", "1");
    type("VEdit10", "6");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
    // The hook runs inside addFrame while the run is still going, so Abort is enabled and clicked
    // mid-run.
    sink.onAdd = [this] {
        if (sink.frames.size() == 2) {
            EXPECT_TRUE(control<QPushButton>("VbtAbort")->isEnabled());
            EXPECT_TRUE(control<QWidget>("VGauge1")->isVisible());
            click("VbtAbort");
        }
    };
    click("VbtCaptureRange");
    EXPECT_EQ(sink.frames.size(), 2u);
    EXPECT_FALSE(control<QPushButton>("VbtAbort")->isEnabled());
    // 1 s to 6 s at 1 s is 6 samples. The report counts the 2 taken.
    EXPECT_EQ(dialogs.shown, QStringList{"CLIP.AVI: stopped after 2 of 6 frames; the frames captured are kept"});
}

// Escape, or closing the window answered Yes, ends a range run before its
// next sample and keeps what it took; closing answered No lets it run on.
// A close that waited closes the window once the run has ended, without a
// report to hold it up.
TEST_F(VideoWindow, EscapeOrClosingMidRunStopsTheRangeRun)
{
    openClip();
    // Each case names an action taken after the second frame, the confirmation answer, the frame
    // count expected, the texts shown, and whether the window stays visible.
    struct Case {
        const char* what;
        std::function<void()> act;
        bool answer;
        size_t frames;
        QStringList shown;
        bool visibleAfter;
    };
    const QString stopped = "CLIP.AVI: stopped after 2 of 6 frames; the frames captured are kept";
    // Escape gives the report. A close asks first, and the Yes case hides the window with no
    // report. After No, the run completes all 6 frames.
    const Case cases[] = {
        {"Escape", [this] { QTest::keyClick(window.get(), Qt::Key_Escape); }, true, 2, {stopped}, true},
        {"close, answered No", [this] { window->close(); }, false, 6, {"Stop Capture range?"}, true},
        {"close, answered Yes", [this] { window->close(); }, true, 2, {"Stop Capture range?"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in order and the Yes case hides the window, so each pass shows it again
        // and clears what the last pass left.
        window->show();
        sink.frames.clear();
        dialogs.shown.clear();
        dialogs.confirmAnswer = c.answer;
        type("VEdit7", "1");
        type("VEdit10", "6");
        control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
        // acted makes the action run once per case.
        bool acted = false;
        sink.onAdd = [&] {
            if (sink.frames.size() == 2 && !acted) {
                acted = true;
                c.act();
            }
        };
        click("VbtCaptureRange");
        // The hook holds c and acted by reference, and both end with this pass, so it is cleared
        // before the checks.
        sink.onAdd = nullptr;
        EXPECT_EQ(sink.frames.size(), c.frames);
        EXPECT_EQ(dialogs.shown, c.shown);
        EXPECT_EQ(window->isVisible(), c.visibleAfter);
        // Whichever way the run ended, it no longer counts as running.
        EXPECT_FALSE(window->rangeRunning());
        EXPECT_FALSE(control<QPushButton>("VbtAbort")->isEnabled());
    }
}

// A range Save stopped by a close keeps its whole files.
TEST_F(VideoWindow, ClosingDuringARangeSaveKeepsTheWholeFilesWritten)
{
    openClip();
    test::ScratchDir out;
    // The answer is the chosen path and filter entry 4.
    dialogs.saveAnswers.push_back({out.file("shot.png"), 4});
    type("VEdit7", "1");
    type("VEdit10", "6");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
    // Closed once the second file exists, while the run goes on.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The timer fires while the click is still running the save, so the close comes mid-run.
        // confirmAnswer is still true, so "Stop Save range?" is answered Yes.
        if (QDir(out.path()).entryList(QDir::Files).size() >= 2) {
            poll.stop();
            window->close();
        }
    });
    poll.start(1);
    click("VbtRangeSave");
    EXPECT_EQ(dialogs.shown, QStringList{"Stop Save range?"});
    EXPECT_FALSE(window->isVisible());
    const QStringList names = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // At least two files and fewer than six: the run stopped early, and each file left must decode
    // as an image.
    ASSERT_GE(names.size(), 2);
    EXPECT_LT(names.size(), 6);
    for (const QString& name : names)
        EXPECT_FALSE(QImage(out.file(name)).isNull()) << name.toStdString();
}

TEST_F(VideoWindow, AFrameThatCannotBeStoredEndsTheRunQuietly)
{
    openClip();
    // The third frame throws KelvaraError inside the range run.
    sink.failAfter = 2;
    type("VEdit7", "1");
    type("VEdit10", "5");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
    click("VbtCaptureRange");
    EXPECT_EQ(sink.frames.size(), 2u);
    // A range run ends on a failing frame without showing any message.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(control<QWidget>("VGauge1")->isVisible());
    EXPECT_FALSE(control<QPushButton>("VbtAbort")->isEnabled());
    // failAfter is still 2, so a single capture throws as well, and this time the error text is
    // shown.
    click("VbtCapture"); // a single capture shows the error
    EXPECT_EQ(dialogs.shown, QStringList{"The frame could not be stored."});
}

TEST_F(VideoWindow, RangeRunRefusesBadPointsAndFrameFormatSamplesFrames)
{
    openClip();
    type("VEdit7", "1");
    // An out point equal to the duration is refused, and nothing is captured.
    type("VEdit10", "8"); // out equal to the duration
    click("VbtCaptureRange");
    EXPECT_EQ(dialogs.shown, QStringList{"Define position correctly please."});
    EXPECT_TRUE(sink.frames.empty());

    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    type("VInFrame", "1");
    type("VOutFrame", "10");
    control<QSpinBox>("VSamplingValueFrame")->setValue(3);
    // The frame spin box writes straight into settings.rateFrame.
    EXPECT_EQ(settings.rateFrame, 3);
    click("VbtCaptureRange");
    // From frame 1 to frame 10 every 3 frames gives 1, 4, 7 and 10.
    ASSERT_EQ(sink.frames.size(), 4u);
    QStringList captions;
    for (const AddedFrame& frame : sink.frames)
        captions << frame.caption;
    EXPECT_EQ(captions, (QStringList{"CLIP.AVI1", "CLIP.AVI4", "CLIP.AVI7", "CLIP.AVI10"}));
}

// An AVI cut short promises 10 frames in its header and holds 6: the range
// its header allows is tried, the frames that exist are kept, and a message
// says what could not be taken.
TEST_F(VideoWindow, ARangePastTheEndOfACutShortVideoKeepsWhatExistsAndSaysSo)
{
    test::ScratchDir dir;
    const QString clip = fixtures::makeMjpegClip(dir.file("cut.avi"), "yuvj420p", true);
    // An empty path means the clip could not be made, and the test stops.
    ASSERT_FALSE(clip.isEmpty());
    openClip(clip);
    control<QComboBox>("VFormatComboBox")->setCurrentIndex(1);
    type("VInFrame", "0");
    type("VOutFrame", "9");
    control<QSpinBox>("VSamplingValueFrame")->setValue(1);
    click("VbtCaptureRange");
    // Only frames 0 to 5 exist, so 6 of the 10 requested are kept.
    ASSERT_EQ(sink.frames.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sink.frames[i].caption, QStringLiteral("cut.avi%1").arg(i));
        EXPECT_EQ(fixtures::frameIndexOf(sink.frames[i].picture), i);
    }
    // The message gives the last frame reached and the span 6–9 that the header promised but the
    // file does not hold.
    EXPECT_EQ(dialogs.shown, QStringList{"cut.avi: the video ends at frame 5; frames 6–9 were not captured"});
}

TEST_F(VideoWindow, RangeSaveWritesNamedFilesInTheTypedCase)
{
    openClip();
    test::ScratchDir out;
    dialogs.saveAnswers.push_back({out.file("Clip.JPG"), 4});
    type("VEdit7", "1");
    type("VEdit10", "2");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(0.5);
    click("VbtRangeSave");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    // The proposed name is the clip's name with its dot turned into an underscore, and with no
    // extension.
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "CLIP_AVI");
    EXPECT_EQ(dialogs.saveRequests[0].filterIndex, 2);
    EXPECT_EQ(dialogs.saveRequests[0].filters.size(), 13);
    // The request offered entry 2 of 13 filters. The entry chosen, 4, is stored in the settings.
    EXPECT_EQ(settings.filterIndex, 4);
    const QStringList names = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // The typed base "Clip" and extension ".JPG" keep their case. Each file gets the time of its
    // sample: 1, 1.5 and 2 s.
    EXPECT_EQ(names, (QStringList{"Clip_00-00-01-00.JPG", "Clip_00-00-01-50.JPG", "Clip_00-00-02-00.JPG"}));
    for (const QString& name : names)
        EXPECT_EQ(QImageReader(out.file(name)).format(), "jpeg");
    // A range save writes files only; nothing goes to the sink.
    EXPECT_TRUE(sink.frames.empty());

    // The queue is empty now, so the dialog answers as a cancel and no more files appear.
    click("VbtRangeSave"); // cancelled: nothing more
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);
}

// The proposed name has no extension: the chosen format gives it, the dialog
// gets the current picture as its preview, and a failed write says why.
TEST_F(VideoWindow, RangeSaveTakesTheExtensionOfTheChosenFormatAndReportsFailures)
{
    openClip();
    test::ScratchDir out;
    QImage previewed;
    // The chooser is replaced to keep the preview it is given and then to defer to the recording
    // dialogs.
    window->saveChooser = [&](const SaveFileRequest& request, const QImage& preview, ImageSaveOptions&) {
        previewed = preview;
        return dialogs.saveFile(request);
    };
    dialogs.saveAnswers.push_back({out.file("CLIP_AVI"), 4}); // the proposal, accepted; entry 4 is PNG
    // The second answer points into a folder that does not exist, so its first write fails.
    dialogs.saveAnswers.push_back({out.file("missing/CLIP_AVI"), 4});
    type("VEdit7", "1");
    type("VEdit10", "2");
    control<QDoubleSpinBox>("VSamplingValueTime")->setValue(1);
    click("VbtRangeSave");
    EXPECT_FALSE(previewed.isNull());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"CLIP_AVI_00-00-01-00.png", "CLIP_AVI_00-00-02-00.png"}));
    // The sample at 2 s is frame 50.
    EXPECT_EQ(fixtures::frameIndexOf(QImage(out.file("CLIP_AVI_00-00-02-00.png"))), 50);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();

    click("VbtRangeSave");
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join('|').toStdString();
    // Only one message appears: the full path of the first file, ": ", and a reason. The run stops
    // at its first failed write.
    EXPECT_TRUE(dialogs.shown[0].startsWith(out.file("missing/CLIP_AVI_00-00-01-00.png") + ": "))
        << dialogs.shown[0].toStdString();
}

// A file nothing can decode says so once, naming it; the controls then do
// nothing rather than fail again.
TEST_F(VideoWindow, UnplayableFileSaysSoOnceAndLeavesTheWindowQuiet)
{
    test::ScratchDir dir;
    QFile text(dir.file("notes.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The file holds plain text under an .avi name.
    text.write("plain text");
    text.close();
    window->setSourceFile(dir.file("notes.avi"));
    window->requestOpen();
    window->Open();
    // The engine still counts as connected, the duration is 1, and only the time format is
    // offered.
    EXPECT_TRUE(window->engine().connected());
    EXPECT_EQ(window->duration(), 1);
    EXPECT_EQ(control<QComboBox>("VFormatComboBox")->count(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The one message names the file by its full path.
    EXPECT_TRUE(dialogs.shown.first().contains(dir.file("notes.avi"))) << dialogs.shown.first().toStdString();
    gotoSeconds(0);
    click("VbtCapture");
    click("VStepPButton");
    // Goto, capture and step after the failure add no further message.
    EXPECT_EQ(dialogs.shown.size(), 1);
}

// After a file that cannot be decoded, the picture of the file before is
// gone: nothing can be captured under the new name, and the title says the
// file could not be opened instead of loading for ever. The next good file
// brings the captures back.
TEST_F(VideoWindow, AfterAFailedOpenNothingOfThePreviousFileIsCaptured)
{
    openClip();
    test::ScratchDir dir;
    QFile broken(dir.file("broken.avi"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 4096 'x' bytes that no decoder can read.
    broken.write(QByteArray(4096, 'x'));
    broken.close();
    window->setSourceFile(broken.fileName());
    window->requestOpen();
    window->Open();
    QCoreApplication::processEvents();

    EXPECT_EQ(window->windowTitle(), "broken.avi (could not be opened)");
    // The picture of the clip opened before is dropped.
    EXPECT_TRUE(window->findChild<VideoView*>("VImageEnView1")->picture().isNull());
    // click() does nothing on a disabled button, so these clicks confirm the disabled state: no
    // frame is sent and no save name is asked for.
    for (const char* name : {"VbtCapture", "VbtCaptureRange", "VbtRangeSave"}) {
        EXPECT_FALSE(control<QPushButton>(name)->isEnabled()) << name;
        click(name);
    }
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_TRUE(dialogs.saveRequests.empty());

    // Opening the good clip again enables the capture buttons.
    openClip();
    for (const char* name : {"VbtCapture", "VbtCaptureRange", "VbtRangeSave"})
        EXPECT_TRUE(control<QPushButton>(name)->isEnabled()) << name;
    click("VbtCapture");
    ASSERT_EQ(sink.frames.size(), 1u);
    // The caption takes the new file's name.
    EXPECT_TRUE(sink.frames[0].caption.startsWith("CLIP.AVI")) << sink.frames[0].caption.toStdString();
}

// Containers beyond the classic list open in the same window.
TEST_F(VideoWindow, AnMp4OpensAndPlays)
{
    test::ScratchDir dir;
    // An MP4 kind built with the codec arguments of the last clip kind.
    const fixtures::ClipKind mp4{"h264.mp4", fixtures::clipKinds().back().codecArguments};
    openClip(fixtures::makeIndexedClip(dir.file("CLIP.MP4"), mp4));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(window->windowTitle(), "CLIP.MP4 [96x64]");
    EXPECT_EQ(window->engine().state(), MediaEngine::Running);
}

TEST(OpenRouting, GoesByTheLowerCasedExtension)
{
    // Extensions are matched without regard to case, and folders in the path do not matter.
    EXPECT_EQ(RouteOpenedFile("/v/CLIP.AVI"), OpenTarget::VideoWindow);
    EXPECT_EQ(RouteOpenedFile("a.Mpeg"), OpenTarget::VideoWindow);
    EXPECT_EQ(RouteOpenedFile("a.dat"), OpenTarget::VideoWindow);
    EXPECT_EQ(RouteOpenedFile("a.VOB"), OpenTarget::WmvWindow);
    EXPECT_EQ(RouteOpenedFile("a.mov"), OpenTarget::WmvWindow);
    EXPECT_EQ(RouteOpenedFile("a.gif"), OpenTarget::GifImport);
    EXPECT_EQ(RouteOpenedFile("/d/disc.iso"), OpenTarget::DvdWindow);
    EXPECT_EQ(RouteOpenedFile("DISC.ISO"), OpenTarget::DvdWindow);
    for (const char* picture : {"a.PNG", "a.jpg", "/p/a.bmp", "a.tiff"})
        EXPECT_EQ(RouteOpenedFile(QString::fromLatin1(picture)), OpenTarget::Picture) << picture;
    // Extensions not listed, and names with no extension, go to the video window.
    for (const char* other : {"a.mp4", "a.M4V", "a.mkv", "a.webm", "a.ts", "a.flv", "no-extension"})
        EXPECT_EQ(RouteOpenedFile(QString::fromLatin1(other)), OpenTarget::VideoWindow) << other;
    const QStringList filters = VideoOpenFilters();
    // There are 12 filters. The first holds every pattern, including *.mp4 and *.iso, and the last
    // matches any file.
    EXPECT_EQ(filters.size(), 12);
    for (const char* pattern : {"*.mp4", "*.iso"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(pattern))) << filters.first().toStdString();
    EXPECT_TRUE(filters.contains(QStringLiteral("DVD images (*.iso)")));
    EXPECT_EQ(filters.last(), QStringLiteral("Any file (*)"));
}

// Not a check: run with --screenshot DIR, saves the window with a frame and
// its ruler for a person to look at.
TEST_F(VideoWindow, Screenshot)
{
    // Without a folder given, the test is skipped.
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save a picture of the window";
    test::ScratchDir dir;
    // ffmpeg's lavfi testsrc2 makes a 95 s clip at 320×240 and 25 frames per second, so Goto 47 s
    // lands near the middle of the ruler.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=95", "-c:v", "mpeg4", "-q:v", "4",
                                 dir.file("demo.avi")}));
    openClip(dir.file("demo.avi"));
    gotoSeconds(47);
    QCoreApplication::processEvents();
    test::saveScreenshot(*window, QStringLiteral("video_window.png"));
}

} // namespace
