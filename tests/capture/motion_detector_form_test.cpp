// The motion detector window: its controls, the no-device and no-file cases,
// and a capture from the test source (a lavfi picture standing in for a camera).
#include "capture/motion_detector_form.h"
#include "platform/ui/image_view.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A lavfi testsrc2 device at 320x240 and 15 fps takes the place of a camera.
CaptureSource testSource()
{
    return {QStringLiteral("Test source"), {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=320x240:rate=15")},
            {}, {}};
}

// The fixed time is passed to the form so that every stamp it draws is predictable.
QDateTime fixedTime() { return QDateTime(QDate(2007, 5, 24), QTime(14, 3, 59)); }

class MotionDetectorFormTest : public ::testing::Test {
protected:
    // The form gets a callback that returns a copy of the given list, and the default list holds
    // the test source alone. The form is shown so that layout and visibility behave as on screen.
    explicit MotionDetectorFormTest(std::vector<CaptureSource> sources = {testSource()})
        : form(dialogs, [sources] { return sources; }, fixedTime)
    {
        form.show();
    }

    template <typename Widget>
    Widget* control(const char* name)
    {
        auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    ScriptedDialogs dialogs;
    TMotionDetForm form;
};

TEST_F(MotionDetectorFormTest, OpensWithItsControlsAndTexts)
{
    EXPECT_EQ(form.objectName(), "MotionDetForm");
    EXPECT_EQ(form.windowTitle(), "Motion Detector");
    EXPECT_EQ(form.minimumSize(), QSize(700, 500));

    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"Label1", "Video Input"}, {"Label2", "Supported formats:"}, {"Label3", "Video Source"},
                  {"Label5", "FrameRate:"},  {"Label6", "Width"},              {"Label7", "Height"},
                  {"Label8", "Output file:"}, {"ModeLabel", "Pause"},           {"Label4", ""}};
    // Label4 stays empty until a capture starts.
    for (const auto& label : labels)
        EXPECT_EQ(control<QLabel>(label.name)->text(), QString::fromUtf8(label.text)) << label.name;
    EXPECT_EQ(control<QLabel>("ModeLabel")->toolTip(), "Status");
    EXPECT_TRUE(control<QLabel>("ModeLabel")->font().bold());

    auto* frameRate = control<QSpinBox>("FrameEdit");
    EXPECT_EQ(frameRate->value(), 10);
    EXPECT_EQ(frameRate->minimum(), 1);
    EXPECT_EQ(frameRate->maximum(), 30);
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "320");
    EXPECT_EQ(control<QLineEdit>("Edit2")->text(), "240");
    auto* file = control<QLineEdit>("FilenameEdit1");
    EXPECT_TRUE(file->text().endsWith("/cap.avi"));
    // The file edit's tooltip mirrors its full path.
    EXPECT_EQ(file->toolTip(), file->text());

    auto* inputs = control<QComboBox>("ComboBox1");
    ASSERT_EQ(inputs->count(), 1);
    EXPECT_EQ(inputs->currentText(), "Test source");
    EXPECT_EQ(inputs->toolTip(), "Test source");
    auto* capture = control<QPushButton>("btCapture");
    EXPECT_EQ(capture->text(), "Capture");
    EXPECT_TRUE(capture->isCheckable());
    EXPECT_TRUE(capture->isEnabled());
}

TEST_F(MotionDetectorFormTest, WindowWidthPlacesTheFileEditAndTheGraph)
{
    form.resize(900, 600);
    QCoreApplication::processEvents();
    // The file edit is the window width minus 360 (540 here), and the graph ImageEnView3 is the
    // width minus 555 (345 here).
    EXPECT_EQ(control<QLineEdit>("FilenameEdit1")->width(), 900 - 360);
    EXPECT_EQ(control<QLabel>("ImageEnView3")->width(), 900 - 555);
}

TEST_F(MotionDetectorFormTest, AnEmptyFileNameIsRefusedAndTheButtonStaysPressed)
{
    control<QLineEdit>("FilenameEdit1")->clear();
    // The click toggles the checkable button on. The refusal shows one information message and
    // leaves the button checked, with Label4 still empty.
    control<QPushButton>("btCapture")->click();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Choose an output directory."});
    EXPECT_TRUE(control<QPushButton>("btCapture")->isChecked());
    EXPECT_EQ(control<QLabel>("Label4")->text(), "");
}

TEST_F(MotionDetectorFormTest, TheFileDialogSetsTheNameAndItsHint)
{
    dialogs.answerSaveFile(SaveFileAnswer{QStringLiteral("/tmp/elsewhere/motion.avi"), 1});
    control<QPushButton>("FilenameEdit1Button")->click();
    ASSERT_EQ(dialogs.saveRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveRequests()[0].filters, QStringList{"AVI files (*.avi)"});
    EXPECT_EQ(control<QLineEdit>("FilenameEdit1")->text(), "/tmp/elsewhere/motion.avi");
    EXPECT_EQ(control<QLineEdit>("FilenameEdit1")->toolTip(), "/tmp/elsewhere/motion.avi");
}

TEST_F(MotionDetectorFormTest, CapturesTheTestSourceAndReleasingDuringABurstClosesAPlayableFile)
{
    test::ScratchDir dir;
    const QString file = dir.file("motion.avi");
    control<QLineEdit>("FilenameEdit1")->setText(file);
    auto* capture = control<QPushButton>("btCapture");
    auto* mode = control<QLabel>("ModeLabel");
    capture->click();
    // On failure, every dialog text shown so far is printed.
    ASSERT_TRUE(capture->isChecked()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(control<QLabel>("Label4")->text().startsWith("Capturing at 320x240 "))
        << control<QLabel>("Label4")->text().toStdString();

    // The moving test picture: the second frame opens the learning phase.
    ASSERT_TRUE(test::waitUntil([&] { return mode->text() == "Learning"; }));
    EXPECT_EQ(control<ImageView>("ImageEnView1")->image().size(), QSize(320, 240));
    // The learning sum has to exceed 2.5 before the phase is cut short.
    ASSERT_TRUE(test::waitUntil([&] { return form.detector().learnSum() > 2.5; })) << "a few frames learned";
    // Stopping Timer1 and then calling its handler ends the learning phase at once, and the timer
    // cannot fire again later.
    control<QTimer>("Timer1")->stop();
    form.Timer1Timer();   // the phase ends early; the test picture keeps moving
    EXPECT_EQ(mode->text(), "Pause");
    ASSERT_TRUE(test::waitUntil([&] { return mode->text() == "Recording"; }));

    // A second click releases the capture.
    capture->click();
    EXPECT_FALSE(capture->isChecked());
    EXPECT_EQ(control<QLabel>("Label4")->text(), "");
    EXPECT_EQ(mode->text(), "Recording") << "the label turns when the burst's timer ends";
    // The file must already exist right after release, while the burst is still going on.
    ASSERT_TRUE(QFileInfo::exists(file)) << "closed at once";
    const test::ToolResult probe = test::runTool(
        "ffprobe", {"-v", "error", "-count_frames", "-show_entries", "stream=codec_name,r_frame_rate,nb_read_frames",
                    "-of", "csv=p=0", file});
    const QStringList fields = QString::fromUtf8(probe.output).trimmed().split(',');
    ASSERT_EQ(fields.size(), 3) << probe.output.toStdString();
    EXPECT_EQ(fields[0], "msvideo1");
    // The file's rate is 10 fps, the FrameEdit default, not the source's 15 fps.
    EXPECT_EQ(fields[1], "10/1");
    EXPECT_GT(fields[2].toInt(), 0);
    // No dialog of any kind was shown during the whole capture.
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(MotionDetectorFormTest, ScreenshotWhileWatchingTheTestSource)
{
    // The screenshot is taken only when a --screenshot folder is given.
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "no --screenshot folder";
    test::ScratchDir dir;
    control<QLineEdit>("FilenameEdit1")->setText(dir.file("motion.avi"));
    auto* capture = control<QPushButton>("btCapture");
    capture->click();
    // A learning sum above 10 means several frames have gone into the graph.
    ASSERT_TRUE(test::waitUntil([&] { return form.detector().learnSum() > 10; })) << "the graph has some columns";
    test::saveScreenshot(form, QStringLiteral("motion_detector.png"));
    capture->click();
}

class EndingSourceTest : public MotionDetectorFormTest {
protected:
    // The same device, but it stops after 2 seconds.
    EndingSourceTest()
        : MotionDetectorFormTest({{QStringLiteral("Short source"),
                                   {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=320x240:rate=15:duration=2")},
                                   {},
                                   {}}})
    {
    }
};

TEST_F(EndingSourceTest, ASourceThatGoesAwayReleasesCaptureAndKeepsAPlayableFile)
{
    test::ScratchDir dir;
    const QString file = dir.file("motion.avi");
    control<QLineEdit>("FilenameEdit1")->setText(file);
    auto* capture = control<QPushButton>("btCapture");
    capture->click();
    ASSERT_TRUE(capture->isChecked());
    // The test waits until the detector is still learning and has taken in a few frames, then ends
    // the phase by hand.
    ASSERT_TRUE(test::waitUntil([&] { return form.detector().learning() && form.detector().learnSum() > 1.5; }));
    form.Timer1Timer();   // watching (and soon recording) before the source ends

    // The form has up to 10 s to uncheck Capture on its own once the source ends.
    ASSERT_TRUE(test::waitUntil([&] { return !capture->isChecked(); }, std::chrono::seconds(10)));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1) << "the feed's own message, naming the cause";
    EXPECT_EQ(control<QLabel>("Label4")->text(), "");
    const test::ToolResult probe =
        test::runTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
    // ffprobe must read the file without error, which shows it was closed properly.
    EXPECT_EQ(probe.exitCode, 0) << probe.output.toStdString();
    EXPECT_EQ(probe.output.trimmed(), "msvideo1");
}

// A camera three times faster than the file's rate (30 pictures a second,
// for 3 s, then it ends): the file declares 10 fps and, recording at most
// those 3 s, holds at most the 31 frames of slots 0 … 30; writing every
// picture would make it up to three times longer.
class FastEndingSourceTest : public MotionDetectorFormTest {
protected:
    // A 30 fps device lasting 3 seconds, three times the file's 10 fps.
    FastEndingSourceTest()
        : MotionDetectorFormTest({{QStringLiteral("Fast source"),
                                   {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=320x240:rate=30:duration=3")},
                                   {},
                                   {}}})
    {
    }
};

TEST_F(FastEndingSourceTest, AFasterCameraIsRecordedAtTheFileRateInRealTime)
{
    test::ScratchDir dir;
    const QString file = dir.file("motion.avi");
    control<QLineEdit>("FilenameEdit1")->setText(file);
    ASSERT_EQ(control<QSpinBox>("FrameEdit")->value(), 10);
    auto* capture = control<QPushButton>("btCapture");
    capture->click();
    ASSERT_TRUE(test::waitUntil([&] { return form.detector().learning() && form.detector().learnSum() > 1.5; }));
    // Timer1 is stopped so that only the direct handler call below ends the learning phase.
    control<QTimer>("Timer1")->stop();
    form.Timer1Timer();   // watching now; the moving picture starts a burst at once
    ASSERT_TRUE(test::waitUntil([&] { return !capture->isChecked(); }, std::chrono::seconds(10)));

    const test::ToolResult probe = test::runTool(
        "ffprobe", {"-v", "error", "-count_packets", "-show_entries", "stream=r_frame_rate,nb_read_packets,duration",
                    "-of", "csv=p=0", file});
    const QStringList fields = QString::fromUtf8(probe.output).trimmed().split(',');
    ASSERT_EQ(fields.size(), 3) << probe.output.toStdString();
    EXPECT_EQ(fields[0], "10/1");
    EXPECT_GT(fields[2].toInt(), 0);
    // At most 31 frames, slots 0 to 30 at 10 fps, so the pictures are not all written one for one.
    EXPECT_LE(fields[2].toInt(), 31);
    // The recording's duration may not pass 3.1 s, the camera's 3 s plus one frame slot.
    EXPECT_LE(fields[1].toDouble(), 3.1);
}

class NoDeviceTest : public MotionDetectorFormTest {
protected:
    // An empty source list stands for a machine with no video input.
    NoDeviceTest() : MotionDetectorFormTest({}) {}
};

TEST_F(NoDeviceTest, OpensAndSaysSoWithCaptureDisabled)
{
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(control<QComboBox>("ComboBox1")->count(), 0);
    EXPECT_FALSE(control<QPushButton>("btCapture")->isEnabled());
    // With no input, the window still opens; the mode label reports it and Capture is disabled.
    EXPECT_EQ(control<QLabel>("ModeLabel")->text(), "No video input found");
}

} // namespace
