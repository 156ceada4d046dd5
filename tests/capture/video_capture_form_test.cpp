// The live capture window driven through its controls: the defaults and
// texts, the frame handler's order and stamps, the save questions, the batch
// timer's tick rule on an injected clock and timer, recording from the lavfi
// stand-in (checked with ffprobe), and a device that ends mid-recording.
#include "capture/led_indicator.h"
#include "capture/video_capture_form.h"
#include "frames/frame_sink.h"
#include "platform/image/image_file.h"
#include "platform/settings/app_settings.h"

#include "../platform/media/capture/capture_probe.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A device spec for the ffmpeg lavfi test pattern at 320x240 and 15 pictures a second, converted
// to yuyv422. The form reports it as "320x240 YUY2" and lists the source as "Test source (lavfi)".
const QByteArray kStandIn = "lavfi:testsrc2=size=320x240:rate=15,format=yuyv422";
// The same pattern with duration=1, so the source ends after about a second. The ending-device
// test relies on this to check that a recording cut off by the device still leaves a playable
// file.
const QByteArray kEndingStandIn = "lavfi:testsrc2=size=320x240:rate=15:duration=1,format=yuyv422";

class FixedClock : public WallClock {
public:
    QDateTime moment{QDate(2007, 5, 24), QTime(14, 3, 59)};
    QDateTime now() const override { return moment; }
};

// Keeps every picture and caption handed to the sink, in arrival order. Tests compare the vector's
// size before and after a delivery to tell whether a capture request was served.
struct CapturedFrames : FrameSink {
    std::vector<QImage> pictures;
    QStringList captions;
    void addFrame(const QImage& picture, const QString& caption) override
    {
        pictures.push_back(picture);
        captions << caption;
    }
};

// Sets the stand-in device for one test (none: no device at all).
class StandIn {
public:
    // An empty input unsets the video variable, so the form finds no device. The audio variable is
    // always set to a lavfi sine tone, so a recording with sound has an input. The destructor
    // clears only the video variable.
    explicit StandIn(const QByteArray& input)
    {
        if (input.isEmpty())
            qunsetenv(kTestCaptureVariable);
        else
            qputenv(kTestCaptureVariable, input);
        qputenv(kTestCaptureAudioVariable, "lavfi:sine=frequency=440:sample_rate=22050");
    }
    ~StandIn() { qunsetenv(kTestCaptureVariable); }
};

// Same size as the device's pictures. Tests compare saved or captured images to these with
// imageDifference, which expects exact equality (an empty string).
QImage filled(QColor color)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Counts pixels that are exactly pure white, edges included, because QRect's right() and bottom()
// are inclusive. For example, QRect(0, 0, 160, 20) scans x 0..159 and y 0..19, which is 3200
// pixels.
int whitePixels(const QImage& picture, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += picture.pixel(x, y) == qRgb(255, 255, 255);
    return count;
}

class CaptureFormTest : public ::testing::Test {
protected:
    // The C locale is set before the form is built so its date and time texts use the fixed dotted
    // form. FormActivate runs the window's activation, after which the tests expect the device
    // list, defaults and status to be filled in.
    explicit CaptureFormTest(const QByteArray& device = {}) : standIn_(device)
    {
        QLocale::setDefault(QLocale::c());   // day, month, year
        form = std::make_unique<TVideoCapForm>(frames, settings, dialogs, clock);
        form->FormActivate();
    }

    // Looks a child up by objectName. A missing one records a non-fatal failure naming it and
    // returns null.
    template <typename T>
    T* control(const char* name)
    {
        auto* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    QString caption(const char* name) { return control<QPushButton>(name)->text(); }
    QString status() { return control<QLabel>("StatusLabel")->text(); }
    // A picture as the feed would deliver it.
    void deliver(const QImage& frame) { emit form->capture().frameArrived(frame, 0); }

    // Declared first, so the environment variables are set before any other member or the form
    // exists. Being destroyed last, it clears the video variable only after the form is gone.
    StandIn standIn_;
    FixedClock clock;
    CapturedFrames frames;
    AppSettings settings;
    ScriptedDialogs dialogs;
    // Built in the constructor body from frames, settings, dialogs and clock. These are declared
    // earlier, so they exist before it and are destroyed after it.
    std::unique_ptr<TVideoCapForm> form;
    // Gives each test an output folder. Its file() joins a name onto that path, as the save and
    // recording checks expect.
    test::ScratchDir dir;
};

// Uses kStandIn, so the form opens with a working capture device.
class CaptureFormWithDevice : public CaptureFormTest {
protected:
    CaptureFormWithDevice() : CaptureFormTest(kStandIn) {}
};

TEST_F(CaptureFormWithDevice, OpensWithTheDefaultsTextsAndHints)
{
    EXPECT_EQ(form->objectName(), "VideoCapForm");
    EXPECT_EQ(form->windowTitle(), "Video capture");
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "Capture.avi");
    EXPECT_EQ(control<QSpinBox>("FrameEdit")->value(), 15);
    EXPECT_EQ(control<QSpinBox>("FrameEdit")->minimum(), 1);
    EXPECT_EQ(control<QSpinBox>("FrameEdit")->maximum(), 30);
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), "Test source (lavfi)");
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), "10 sec.");
    EXPECT_EQ(control<QComboBox>("ComboBox6")->currentText(), "BMP");
    EXPECT_EQ(control<QComboBox>("ComboBox6")->count(), 10);
    EXPECT_TRUE(control<QLineEdit>("DirectoryEdit1")->text().isEmpty());
    EXPECT_EQ(status(), "");
    // The yuyv422 format in kStandIn shows up here as YUY2.
    EXPECT_EQ(form->capture().formatText(), "320x240 YUY2");
    EXPECT_EQ(form->dateText(), "24.05.2007");
    EXPECT_EQ(form->timeText(), "14.03.59");
    // Label1 joins the date text and time text with an underscore. The same string becomes the
    // capture caption and the base of saved file names.
    EXPECT_EQ(control<QLabel>("Label1")->text(), "24.05.2007_14.03.59");
    // Label5 stays hidden until Show Video is pressed. Panel1 holds the batch progress bar and is
    // shown only while a batch runs.
    EXPECT_TRUE(control<QLabel>("Label5")->isHidden());
    EXPECT_TRUE(control<QCheckBox>("CheckBox4")->isHidden());
    EXPECT_TRUE(control<QWidget>("Panel1")->isHidden());

    struct Expected {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Expected& expected : std::initializer_list<Expected>{
             {"btSource", "Source...", ""},
             {"btFormat", "Format...", ""},
             {"btDisplay", "Display...", ""},
             {"btnOnOff", "Show Video", ""},
             {"btCapture", "Capture", "Captures a current image"},
             {"btSave", "Save", "Saves a current image"},
             {"btFreeze", "Freeze", ""},
             {"btBatchCapture", "Capture", "Captures an images every period specified"},
             {"btBatchSave", "Save", "Saves an images every period specified"},
             {"btStop", "Stop", ""},
             {"btCompression", "Compression...", ""},
             {"btRecord", "Record", ""},
         }) {
        auto* button = control<QPushButton>(expected.name);
        EXPECT_EQ(button->text(), expected.text) << expected.name;
        EXPECT_EQ(button->toolTip(), expected.hint) << expected.name;
        // All buttons must be enabled except btStop, for which either state passes.
        EXPECT_TRUE(button->isEnabled() || QLatin1String(expected.name) == "btStop") << expected.name;
    }
    EXPECT_EQ(control<QCheckBox>("CheckBox1")->toolTip(), "Adds date stamp to images");
    EXPECT_EQ(control<QCheckBox>("CheckBox2")->toolTip(), "Adds time stamp to images");
    EXPECT_EQ(control<QCheckBox>("CheckBox3")->toolTip(), "captures audio input with video input");
    EXPECT_EQ(control<QGroupBox>("GroupBox2")->title(), " Batch mode ");
    EXPECT_EQ(control<QGroupBox>("GroupBox3")->title(), " Movie capture ");
}

// With no device argument the video variable is unset, so the form finds nothing to open.
TEST_F(CaptureFormTest, WithoutADeviceTheWindowOpensAndSaysSo)
{
    EXPECT_EQ(status(), "No video capture device found.");
    EXPECT_EQ(control<QComboBox>("ComboBox2")->count(), 0);
    for (const char* name : {"btCapture", "btSave", "btFreeze", "btnOnOff"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(control<QGroupBox>("GroupBox2")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>("GroupBox3")->isEnabled());

    // The configure buttons are still clickable without a device. Each one answers with an
    // information box, and all three are recorded in click order.
    click("btSource");
    click("btFormat");
    click("btDisplay");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information),
              QStringList({"Configure Source dialog not available", "Configure Format dialog not available",
                           "Configure Display dialog not available"}));
}

// Without a device the buttons are disabled, so the tests below press them
// through their handlers and hand the pictures in themselves.

// A captured picture carries the stamp, a saved one of the same moment does not.
TEST_F(CaptureFormTest, StampsCapturedPicturesButNotSavedFiles)
{
    // Both requests are pending before a single delivery, which must serve both. One picture
    // reaches the sink, and one file is written.
    control<QCheckBox>("CheckBox1")->setChecked(true);
    control<QCheckBox>("CheckBox2")->setChecked(true);
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    control<QComboBox>("ComboBox6")->setCurrentText("PNG");
    form->btCaptureClick();
    form->btSaveClick();
    deliver(filled(Qt::black));

    ASSERT_EQ(frames.pictures.size(), 1u);
    EXPECT_EQ(frames.captions, QStringList{"24.05.2007_14.03.59"});
    const QImage& captured = frames.pictures[0];
    // The stamp is drawn in white on the black picture. More than 20 white pixels in the top-left
    // 160x20 band shows text was drawn. Zero from y=40 down shows nothing else was touched.
    EXPECT_GT(whitePixels(captured, QRect(0, 0, 160, 20)), 20);
    EXPECT_EQ(whitePixels(captured, QRect(0, 40, 320, 200)), 0);   // only the top-left line is written on

    // The file name is the stamp plus the extension picked in ComboBox6, lowercased. The saved
    // file must match the plain black picture exactly.
    const QImage saved = ImageFile::load(dir.file("24.05.2007_14.03.59.png"));
    EXPECT_EQ(test::imageDifference(filled(Qt::black), saved), "");
    EXPECT_FALSE(form->capturePending());
    EXPECT_FALSE(form->savePending());
}

// Freeze keeps the next picture; captures and saves while frozen take that one.
TEST_F(CaptureFormTest, FrozenPictureServesLaterRequests)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    control<QComboBox>("ComboBox6")->setCurrentText("PNG");
    // Freezing changes the caption to UnFreeze. The next delivery both freezes the red picture and
    // serves the pending capture.
    form->btFreezeClick();
    EXPECT_EQ(caption("btFreeze"), "UnFreeze");
    form->btCaptureClick();
    deliver(filled(Qt::red));   // frozen and captured in the same delivery
    form->btCaptureClick();
    // These later requests are answered from the frozen red picture, even though blue is
    // delivered.
    form->btSaveClick();
    deliver(filled(Qt::blue));

    ASSERT_EQ(frames.pictures.size(), 2u);
    EXPECT_EQ(test::imageDifference(filled(Qt::red), frames.pictures[0]), "");
    EXPECT_EQ(test::imageDifference(filled(Qt::red), frames.pictures[1]), "");
    EXPECT_EQ(test::imageDifference(filled(Qt::red), ImageFile::load(dir.file("24.05.2007_14.03.59.png"))), "");

    // Unfreezing restores the caption, and the next capture takes the live green picture again.
    form->btFreezeClick();
    EXPECT_EQ(caption("btFreeze"), "Freeze");
    form->btCaptureClick();
    deliver(filled(Qt::green));
    ASSERT_EQ(frames.pictures.size(), 3u);
    EXPECT_EQ(test::imageDifference(filled(Qt::green), frames.pictures[2]), "");
}

TEST_F(CaptureFormTest, SavesInTheSameSecondAskToReplace)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    // The fixed clock gives every save within this test the same name. With the default BMP
    // format, the second save collides with the first.
    const QString name = dir.file("24.05.2007_14.03.59.bmp");
    form->btSaveClick();
    deliver(filled(Qt::red));
    ASSERT_TRUE(QFileInfo::exists(name));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Scripts a No answer to the replace question that comes next, so the red file must survive
    // the blue delivery.
    dialogs.answerConfirm(false);
    form->btSaveClick();
    deliver(filled(Qt::blue));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm),
              QStringList{dir.path() + "/24.05.2007_14.03.59.bmp already exists.\r\nDo you want to replace it?"});
    EXPECT_EQ(test::imageDifference(filled(Qt::red), ImageFile::load(name)), "");

    dialogs.answerConfirm(true);
    form->btSaveClick();
    deliver(filled(Qt::blue));
    EXPECT_EQ(test::imageDifference(filled(Qt::blue), ImageFile::load(name)), "");
}

TEST_F(CaptureFormTest, SavingNeedsAnOutputDirectoryAndAsksBeforeCreatingOne)
{
    // The output folder is empty by default, so the save stops with an information box.
    form->btSaveClick();
    deliver(filled(Qt::red));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Choose an output directory."});

    const QString folder = dir.file("stills");
    control<QLineEdit>("DirectoryEdit1")->setText(folder);
    // The question quotes the folder with a trailing slash. It is asked on every attempt, which is
    // why it appears twice in the final check.
    const QString question = "The folder:\r\n" + folder + "/\r\ndoes not exist. Do you want the folder to be created?";
    dialogs.answerConfirm(false);
    form->btSaveClick();
    deliver(filled(Qt::red));
    EXPECT_FALSE(QFileInfo::exists(folder));

    dialogs.answerConfirm(true);
    form->btSaveClick();
    deliver(filled(Qt::red));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList({question, question}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/24.05.2007_14.03.59.bmp"));
}

// A batch started before any other request takes its first picture after one
// full period, then one a period; once the handler is in place (from the
// first batch on), a new batch takes one at once. The timer's interval
// follows the list.
TEST_F(CaptureFormTest, BatchCaptureArmsOncePerPeriod)
{
    struct Case {
        const char* entry;
        int interval;
        int ticksPerPeriod;
    };
    bool handlerInstalled = false;
    // Each entry sets the timer interval and how many ticks make one period. "1 sec." gives 250 ms
    // with 4 ticks. "5 sec." gives 1000 ms with 5 ticks. "1 min." gives 1000 ms with 60 ticks. The
    // progress bar's maximum equals the tick count.
    for (const Case& c : {Case{"1 sec.", 250, 4}, Case{"5 sec.", 1000, 5}, Case{"1 min.", 1000, 60}}) {
        SCOPED_TRACE(c.entry);
        frames.pictures.clear();
        control<QComboBox>("ComboBox1")->setCurrentText(c.entry);
        form->btBatchCaptureClick();
        EXPECT_EQ(control<QTimer>("Timer2")->interval(), c.interval);
        EXPECT_TRUE(control<QTimer>("Timer2")->isActive());
        EXPECT_FALSE(control<QWidget>("Panel1")->isHidden());
        EXPECT_EQ(control<QProgressBar>("ProgressBar1")->maximum(), c.ticksPerPeriod);

        std::vector<int> capturedAtTick;
        // Catches a capture taken at once when the batch starts. On the first case nothing may
        // arrive here; on later cases something must.
        deliver(filled(Qt::gray));
        if (!frames.pictures.empty())
            capturedAtTick.push_back(0);
        // Ticks are driven by calling Timer2Timer directly, so the real timer's firing plays no
        // part. Two periods are run, each tick followed by one delivery. For "5 sec." on a later
        // case, captures land at ticks 0, 5 and 10.
        for (int tick = 1; tick <= 2 * c.ticksPerPeriod; ++tick) {
            const size_t before = frames.pictures.size();
            form->Timer2Timer();
            deliver(filled(Qt::gray));
            if (frames.pictures.size() > before)
                capturedAtTick.push_back(tick);
        }
        std::vector<int> expected{c.ticksPerPeriod, 2 * c.ticksPerPeriod};
        if (handlerInstalled)
            expected.insert(expected.begin(), 0);
        EXPECT_EQ(capturedAtTick, expected);
        handlerInstalled = true;

        // Stop must reset everything a new batch depends on: the timer, the panel, the tick count,
        // the progress value and any pending capture.
        form->btStopClick();
        EXPECT_FALSE(control<QTimer>("Timer2")->isActive());
        EXPECT_TRUE(control<QWidget>("Panel1")->isHidden());
        EXPECT_EQ(form->tickCount(), 0);
        EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
        EXPECT_FALSE(form->capturePending());
    }
}

// A batch Save that cannot save says so once and stops, instead of one box
// per period piling up over the Stop button: whether the folder is missing
// when the batch starts or goes away while it runs.
TEST_F(CaptureFormTest, BatchSaveThatCannotSaveSaysSoOnceAndStops)
{
    const QString folder = dir.file("stills");
    const QString question = "The folder:\r\n" + folder + "/\r\ndoes not exist. Do you want the folder to be created?";
    struct Case {
        const char* what;
        QString directory;
        bool removeAfterFirstSave;
        ScriptedDialogs::Kind kind;
        QString message;
    };
    const Case cases[] = {
        {"no output folder", QString(), false, ScriptedDialogs::Kind::Information, "Choose an output directory."},
        {"the folder goes away and is not made again", folder, true, ScriptedDialogs::Kind::Confirm, question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears recorded boxes so each case is compared on its own. The folder is also removed,
        // and recreated only for the case where it should disappear later.
        dialogs.clear();
        QDir(folder).removeRecursively();
        if (c.removeAfterFirstSave)
            ASSERT_TRUE(QDir().mkpath(folder));
        control<QLineEdit>("DirectoryEdit1")->setText(c.directory);
        control<QComboBox>("ComboBox1")->setCurrentText("1 sec.");
        form->btBatchSaveClick();
        deliver(filled(Qt::red));
        // The first delivery saved into the existing folder, and the batch is still running. The
        // folder is then deleted, and the coming create question is answered No.
        if (c.removeAfterFirstSave) {
            EXPECT_TRUE(QFileInfo::exists(folder + "/24.05.2007_14.03.59.bmp"));
            EXPECT_TRUE(control<QTimer>("Timer2")->isActive());
            ASSERT_TRUE(QDir(folder).removeRecursively());
            dialogs.answerConfirm(false);
        }
        // Six periods of four ticks at "1 sec.". If a box came once per period, more than one
        // message would be recorded.
        for (int tick = 0; tick < 6 * 4; ++tick) {
            form->Timer2Timer();
            deliver(filled(Qt::red));
        }
        // Exactly one box in total, of the expected kind. After it the timer is stopped, the panel
        // hidden and no save pending, and a declined folder is not created.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.texts(c.kind), QStringList{c.message});
        EXPECT_FALSE(control<QTimer>("Timer2")->isActive());
        EXPECT_TRUE(control<QWidget>("Panel1")->isHidden());
        EXPECT_FALSE(form->savePending());
        if (c.removeAfterFirstSave)
            EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

// Escape stops a running batch; closing the window asks first and, answered
// Yes, closes it once the batch has stopped. The pictures taken stay, and
// the window says how many. (The device's own pictures serve no request
// here: each period's request is served by the picture delivered with it.)
TEST_F(CaptureFormWithDevice, EscapeOrClosingStopsABatch)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        QStringList asked;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"Escape", [this] { QTest::keyClick(form.get(), Qt::Key_Escape); }, {}, true},
        {"close, answered Yes", [this] {
             dialogs.answerConfirm(true);
             form->close();
         },
         {"Stop Batch Capture?"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        frames.pictures.clear();
        // Shown again on every case, because a close answered Yes hides the window.
        form->show();
        control<QComboBox>("ComboBox1")->setCurrentText("1 sec.");
        form->btBatchCaptureClick();
        // Two periods of four ticks at "1 sec.", which the following check expects to yield at
        // least two pictures.
        for (int tick = 0; tick < 2 * 4; ++tick) {
            form->Timer2Timer();
            deliver(filled(Qt::gray));
        }
        const size_t taken = frames.pictures.size();
        ASSERT_GE(taken, 2u);
        c.act();
        // Stopping may finish later, so the test waits for the timer to go inactive. It then
        // expects the status to count the pictures taken.
        ASSERT_TRUE(test::waitUntil([&] { return !control<QTimer>("Timer2")->isActive(); }));
        EXPECT_EQ(status(), QStringLiteral("Batch stopped; %1 pictures captured").arg(taken));
        // A further tick and delivery after stopping must add no picture, so the stop also drops
        // any armed request.
        form->Timer2Timer();
        deliver(filled(Qt::gray));
        EXPECT_EQ(frames.pictures.size(), taken);
        // Escape asks nothing and leaves the window open. The close asks "Stop Batch Capture?"
        // and, answered Yes, ends hidden.
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), c.asked);
        EXPECT_TRUE(test::waitUntil([&] { return form->isVisible() == c.visibleAfter; }));
    }
}

TEST_F(CaptureFormTest, TheWindowKeepsItsMinimumSizeAndPlacesTheOutputRow)
{
    form->show();
    // Asking for 400x200 yields 680x300, so that is the window's minimum size.
    form->resize(400, 200);
    EXPECT_EQ(form->size(), QSize(680, 300));
    for (const int width : {680, 900}) {
        form->resize(width, 520);
        const auto* edit = control<QWidget>("DirectoryEdit1");
        const auto* browse = control<QWidget>("btBrowse");
        const auto* format = control<QWidget>("ComboBox6");
        // From the left edge of DirectoryEdit1 to the right edge of btBrowse spans width − 185,
        // and ComboBox6 starts at width − 75. At width 900 that is 715 and 825; at 680 it is 495
        // and 605.
        EXPECT_EQ(browse->mapTo(form.get(), QPoint(browse->width(), 0)).x() - edit->mapTo(form.get(), QPoint()).x(),
                  width - 185);
        EXPECT_EQ(format->mapTo(form.get(), QPoint()).x(), width - 75);
    }
}

TEST_F(CaptureFormWithDevice, RecordsIntoTheOutputFolderAtTheChosenRateWithSound)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    // The name typed here is used as given, lowercase, in the recording path checked below.
    control<QLineEdit>("Edit1")->setText("capture.avi");
    // The device delivers 15 pictures a second, but the file must be written at the 10 chosen
    // here, as the "10/1" rate shows.
    control<QSpinBox>("FrameEdit")->setValue(10);
    control<QCheckBox>("CheckBox3")->setChecked(true);
    auto* led = control<LedIndicator>("JvLED1");
    // The LED's off colour is green while idle, and red while it blinks during a recording.
    EXPECT_EQ(led->offColor(), QColor(0, 255, 0));

    QSignalSpy delivered(&form->capture(), &LiveCapture::frameArrived);
    click("btRecord");
    EXPECT_EQ(caption("btRecord"), "Stop");
    EXPECT_TRUE(led->isBlinking());
    EXPECT_EQ(led->offColor(), QColor(Qt::red));
    // 15 deliveries from a 15-per-second source span about a second. At 10 frames a second that
    // gives about ten frames, and the check allows nine.
    ASSERT_TRUE(test::waitUntil([&] { return delivered.size() >= 15; }, 10s));
    click("btRecord");
    EXPECT_EQ(caption("btRecord"), "Record");
    EXPECT_FALSE(led->isBlinking());
    EXPECT_EQ(led->offColor(), QColor(0, 255, 0));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    const QString path = dir.file("capture.avi");
    EXPECT_EQ(form->recordingPath(), path);
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    // The video stream comes first, and CheckBox3 adds the audio stream from the sine source.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].frameRate, "10/1");
    EXPECT_GE(streams[0].frames, 9);
    EXPECT_EQ(streams[1].type, "audio");
}

// "Compression..." offers the AVI writer's list with Motion JPEG chosen at
// first; the entry chosen there is what the next recording is made with.
TEST_F(CaptureFormWithDevice, RecordsWithTheCompressorChosenUnderCompression)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    QStringList offered;
    QString chosenAtFirst;
    // Queued before the click and run inside the compression dialog's own event loop, where it
    // reads the list and picks the first entry. The button's click does not return until the
    // dialog is accepted.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QComboBox*>("Compressor");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        chosenAtFirst = list->currentText();
        list->setCurrentIndex(0);
        dialog->accept();
    });
    click("btCompression");
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.front(), "No Compression");
    EXPECT_TRUE(chosenAtFirst.startsWith("MJPG ")) << chosenAtFirst.toStdString();

    QSignalSpy delivered(&form->capture(), &LiveCapture::frameArrived);
    click("btRecord");
    ASSERT_TRUE(test::waitUntil([&] { return delivered.size() >= 3; }, 10s));
    click("btRecord");
    // Edit1 keeps its default name here. With no sound requested, the movie holds only the raw
    // video chosen by picking "No Compression".
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(dir.file("Capture.avi"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec, "rawvideo");
}

// Escape or a close answered Yes finishes the movie being recorded (it
// plays), and the window says it is kept; a close answered No leaves the
// recording running and the window open.
TEST_F(CaptureFormWithDevice, EscapeOrClosingFinishesTheRecording)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    const QString path = dir.file("Capture.avi");
    struct Case {
        const char* what;
        std::function<void()> act;
        bool recordingAfter;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"Escape", [this] { QTest::keyClick(form.get(), Qt::Key_Escape); }, false, true},
        {"close, answered No", [this] {
             dialogs.answerConfirm(false);
             form->close();
         },
         true, true},
        {"close, answered Yes", [this] {
             dialogs.answerConfirm(true);
             form->close();
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // Removes the previous case's movie, so the checks below see only this recording.
        QFile::remove(path);
        form->show();
        QSignalSpy delivered(&form->capture(), &LiveCapture::frameArrived);
        click("btRecord");
        ASSERT_TRUE(form->capture().isRecording());
        // Acts once the movie being written (under a temporary name) holds something.
        const auto written = [&] {
            for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
                if (file.size() > 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(test::waitUntil([&] { return delivered.size() >= 5 && written(); }, 10s));
        c.act();
        if (c.recordingAfter) {
            // Lets any queued reaction to the No answer run before the test checks that recording
            // continues. The Record button then ends it, so the shared checks below still apply.
            QCoreApplication::processEvents();
            EXPECT_TRUE(form->capture().isRecording());
            EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{"Stop Recording?"});
            click("btRecord");
        }
        ASSERT_TRUE(test::waitUntil([&] { return !form->capture().isRecording(); }, 10s));
        EXPECT_TRUE(test::waitUntil([&] { return form->isVisible() == c.visibleAfter; }));
        EXPECT_EQ(caption("btRecord"), "Record");
        // In every case the finished file must decode without error. The "is kept" status is
        // checked only when Escape or Yes ended the recording.
        EXPECT_TRUE(fixtures::decodesCleanly(path));
        if (!c.recordingAfter)
            EXPECT_EQ(status(), "Recording stopped; " + path + " is kept");
    }
}

TEST_F(CaptureFormWithDevice, ShowVideoSizesTheViewToThePicture)
{
    click("btnOnOff");
    EXPECT_EQ(caption("btnOnOff"), "Hide Video");
    EXPECT_FALSE(control<QLabel>("Label5")->isHidden());
    // The label reports the device's picture size, 320x240 from kStandIn.
    EXPECT_EQ(control<QLabel>("Label5")->text(), "Video size: 320x240");
    click("btnOnOff");
    EXPECT_EQ(caption("btnOnOff"), "Show Video");
}

TEST_F(CaptureFormWithDevice, RecordingNeedsAnOutputDirectory)
{
    // The output folder is empty by default, so recording refuses with an information box and the
    // caption stays Record.
    click("btRecord");
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Choose an output directory."});
    EXPECT_EQ(caption("btRecord"), "Record");
}

class CaptureFormWithEndingDevice : public CaptureFormTest {
protected:
    CaptureFormWithEndingDevice() : CaptureFormTest(kEndingStandIn) {}
};

TEST_F(CaptureFormWithEndingDevice, ADeviceThatStopsMidRecordingLeavesAPlayableFile)
{
    control<QLineEdit>("DirectoryEdit1")->setText(dir.path());
    QSignalSpy failed(&form->capture(), &LiveCapture::failed);
    click("btRecord");
    ASSERT_EQ(caption("btRecord"), "Stop");
    // Waits up to ten seconds for the device to report failure after its one-second source ends.
    ASSERT_TRUE(failed.wait(10000));
    const QString message = "Test source (lavfi): the device stopped delivering pictures";
    EXPECT_EQ(status(), message);
    // The same message, led by the source's name, goes to both the status line and an error box.
    // The Record button and LED must also return to idle.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{message});
    EXPECT_EQ(caption("btRecord"), "Record");
    EXPECT_FALSE(control<LedIndicator>("JvLED1")->isBlinking());

    const QString path = dir.file("Capture.avi");
    const std::vector<fixtures::ProbedStream> streams = fixtures::probeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    // About a second at the default 15 pictures a second was recorded. At least 10 frames must be
    // in the file, with no audio stream since sound was not requested.
    EXPECT_GE(streams[0].frames, 10);
    EXPECT_TRUE(fixtures::decodesCleanly(path));
}

TEST_F(CaptureFormWithDevice, Screenshot)
{
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to look at the window";
    form->show();
    click("btnOnOff");
    QSignalSpy delivered(&form->capture(), &LiveCapture::frameArrived);
    // Waits for five pictures so the shown video view holds a picture before the window is saved
    // as an image.
    ASSERT_TRUE(test::waitUntil([&] { return delivered.size() >= 5; }, 10s));
    test::saveScreenshot(*form, "video_capture_form.png");
}

} // namespace
