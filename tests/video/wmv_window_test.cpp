// The WMV window: captions, the next delivered frame, first-frame sizing.
#include "../platform/media/media_fixtures.h"
#include "recording_doubles.h"
#include "video/wmv_window.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include "video/video_view.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Encodes a test-pattern WMV clip at 25 fps with ffmpeg; the name carries width and duration, so
// clip(320, 240) yields movie320_20.wmv, which the caption and title checks expect.
QString clip(int width, int height, int seconds = 20)
{
    // Static so encoded clips live for the whole run and are reused by later tests.
    static test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("movie%1_%2.wmv").arg(width).arg(seconds));
    if (!QFile::exists(path))
        test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1x%2:r=25:d=%3").arg(width).arg(height).arg(seconds),
                         "-c:v", "wmv2", "-q:v", "5", path});
    return path;
}

// Shows the window and waits for its first frame.
std::unique_ptr<TwmvForm> showForm(const QString& path, FrameSink& sink)
{
    auto form = std::make_unique<TwmvForm>(path, sink);
    // The spy is made before show() so the first frame cannot be missed.
    QSignalSpy frames(&form->engine(), &MediaEngine::newFrame);
    form->show();
    EXPECT_TRUE(frames.wait(5000));
    // Lets queued handling of that frame, such as window sizing, finish before callers inspect the
    // form.
    QCoreApplication::processEvents();
    return form;
}

void capture(TwmvForm& form)
{
    auto* button = form.findChild<QPushButton*>("btCapture");
    // ASSERT in a void helper returns early, so a disabled button skips the click.
    ASSERT_TRUE(button->isEnabled());
    button->click();
}

TEST(WmvWindow, CaptionsCountCapturesAndRestartWithEachWindow)
{
    // One sink outlives both windows, so it collects captures from each in order.
    RecordingSink sink;
    {
        auto form = showForm(clip(320, 240), sink);
        EXPECT_EQ(form->windowTitle(), "movie320_20.wmv");
        capture(*form);
        capture(*form);
        form->close();
    }
    auto again = showForm(clip(320, 240), sink);
    capture(*again);
    QStringList captions;
    for (const AddedFrame& frame : sink.frames)
        captions << frame.caption;
    // Numbering restarts at 1 for the new window instead of continuing at 3.
    EXPECT_EQ(captions, (QStringList{"movie320_20[1]", "movie320_20[2]", "movie320_20[1]"}));
    // Captures keep the clip's native size, not the widget's.
    EXPECT_EQ(sink.frames.front().picture.size(), QSize(320, 240));
}

TEST(WmvWindow, FirstFrameSizesTheWindow)
{
    RecordingSink sink;
    auto small = showForm(clip(320, 240), sink);
    EXPECT_EQ(small->size(), QSize(342, 335));
    // The video area sits at offset (12, 13) at exactly the clip's size.
    EXPECT_EQ(small->findChild<QWidget*>("VideoWindow")->geometry(), QRect(12, 13, 320, 240));
    auto large = showForm(clip(640, 480), sink);
    EXPECT_EQ(large->size(), QSize(670, 575));
    EXPECT_EQ(large->findChild<QWidget*>("DSTrackBar1")->width(), 590);
}

TEST(WmvWindow, UnplayableFileLeavesAnEmptyWindow)
{
    test::ScratchDir dir;
    QFile text(dir.file("broken.wmv"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no video here");
    text.close();
    RecordingSink sink;
    TwmvForm form(dir.file("broken.wmv"), sink);
    form.show();
    QSignalSpy frames(&form.engine(), &MediaEngine::newFrame);
    // A short wait is enough to show that no frame arrives for a text file.
    EXPECT_FALSE(frames.wait(300));
    // The title still shows the file name even though playback failed.
    EXPECT_EQ(form.windowTitle(), "broken.wmv");
    form.findChild<QPushButton*>("btCapture")->click();
    EXPECT_TRUE(sink.frames.empty());
}

} // namespace

// After the end of the clip no frame is delivered any more: Capture takes the
// frame shown, at once, one frame per press. A click on the seek bar's groove
// moves there; the video area is black around the picture.
TEST(WmvWindow, CaptureAfterTheEndTakesTheFrameShownAndTheGrooveClickSeeks)
{
    RecordingSink sink;
    auto form = showForm(clip(160, 120, 1), sink);
    QSignalSpy events(&form->engine(), &MediaEngine::eventNotify);
    // A 1-second clip has ended once the engine leaves Running or reports an event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->engine().state() != MediaEngine::Running || events.count() > 0; }, 10000));
    QCoreApplication::processEvents();
    const QImage shown = form->findChild<VideoView*>("VideoWindow")->picture();
    capture(*form);
    capture(*form);
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.frames[1].caption, "movie160_1[2]");
    // An empty difference string means the images match.
    EXPECT_EQ(test::imageDifference(shown, sink.frames[0].picture), "");

    auto* bar = form->findChild<QSlider*>("DSTrackBar1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    // Clicking a quarter along should jump near there; the bounds allow for groove margins.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum() / 2);

    auto* view = form->findChild<VideoView*>("VideoWindow");
    // Widening by 40 pixels leaves a border beside the picture, where (1, 1) lies.
    view->resize(view->width() + 40, view->height());
    EXPECT_EQ(view->grab().toImage().pixelColor(1, 1), QColor(Qt::black));
}
