// The WMV window: captions, the next delivered frame, first-frame sizing.
#include "../platform/media/media_fixtures.h"
#include "recording_doubles.h"
#include "video/wmv_window.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString clip(int width, int height)
{
    static test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("movie%1.wmv").arg(width));
    if (!QFile::exists(path))
        test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1x%2:r=25:d=20").arg(width).arg(height),
                         "-c:v", "wmv2", "-q:v", "5", path});
    return path;
}

// Shows the window and waits for its first frame.
std::unique_ptr<TwmvForm> showForm(const QString& path, FrameSink& sink)
{
    auto form = std::make_unique<TwmvForm>(path, sink);
    QSignalSpy frames(&form->engine(), &MediaEngine::newFrame);
    form->show();
    EXPECT_TRUE(frames.wait(5000));
    QCoreApplication::processEvents();
    return form;
}

void captureNext(TwmvForm& form, int presses = 1)
{
    auto* button = form.findChild<QPushButton*>("btCapture");
    ASSERT_TRUE(button->isEnabled());
    for (int i = 0; i < presses; ++i)
        button->click();
    QSignalSpy frames(&form.engine(), &MediaEngine::newFrame);
    ASSERT_TRUE(frames.wait(5000));
}

TEST(WmvWindow, CaptionsCountCapturesAndRestartWithEachWindow)
{
    RecordingSink sink;
    {
        auto form = showForm(clip(320, 240), sink);
        EXPECT_EQ(form->windowTitle(), "movie320.wmv");
        captureNext(*form);
        captureNext(*form, 2); // two presses before a frame arrives: one frame
        form->close();
    }
    auto again = showForm(clip(320, 240), sink);
    captureNext(*again);
    QStringList captions;
    for (const AddedFrame& frame : sink.frames)
        captions << frame.caption;
    EXPECT_EQ(captions, (QStringList{"movie320[1]", "movie320[2]", "movie320[1]"}));
    EXPECT_EQ(sink.frames.front().picture.size(), QSize(320, 240));
}

TEST(WmvWindow, FirstFrameSizesTheWindow)
{
    RecordingSink sink;
    auto small = showForm(clip(320, 240), sink);
    EXPECT_EQ(small->size(), QSize(342, 335));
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
    EXPECT_FALSE(frames.wait(300));
    EXPECT_EQ(form.windowTitle(), "broken.wmv");
    form.findChild<QPushButton*>("btCapture")->click();
    EXPECT_TRUE(sink.frames.empty());
}

} // namespace
