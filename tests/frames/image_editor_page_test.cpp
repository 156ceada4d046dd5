/*
 * Drives the image editor page through its widgets, found by object name, with frames kept as
 * numbered bitmaps in a scratch folder, dialogs answered from a script, and progress recorded. A
 * test adds frames, opens one by setting the editor index and calling openFrameInEditor, picks an
 * operation in cbOption and sets its controls. It then compares the preview picture or the
 * rewritten file with ImageOps results computed from the kept originals. frames.changed holds the
 * indexes whose thumbnails were refreshed, and dialogs.shown holds every message text, so tests
 * also check what was reported and refreshed.
 */
#include "editor_test_support.h"
#include "frames/crop_area_dialog.h"
#include "frames/editor_view.h"
#include "frames/image_editor_page.h"
#include "platform/image/image_ops.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using namespace editortest;

// Lets gtest print QString values in failure messages as readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// originals keeps each added picture so that expected results can be computed without reading the
// files.
class EditorFixture : public ::testing::Test {
protected:
    test::ScratchDir work;
    FolderFrames frames;
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    std::unique_ptr<ImageEditorPage> page;
    QList<QImage> originals;

    // The page is created only after frames.folder is set, because FolderFrames writes its bitmaps
    // into that folder.
    void SetUp() override
    {
        frames.folder = work.path();
        page = std::make_unique<ImageEditorPage>(frames, dialogs, progress);
        page->resize(900, 600);
    }
    // Frame i uses pattern seed i + 1 and caption frame<i>, at 640×480 unless another size is
    // given.
    void addFrames(int count, QSize size = {640, 480})
    {
        for (int i = 0; i < count; ++i) {
            originals << test::patternImage(size.width(), size.height(), quint32(i + 1));
            frames.add(originals.last(), QStringLiteral("frame%1").arg(i));
        }
    }
    // The index is set before the frame is opened, so the open reads that frame.
    void open(int index = 0)
    {
        page->setEditorIndex(index);
        page->openFrameInEditor();
    }
    // When no child has the name, EXPECT_NE records a failure but the test goes on, and the null
    // pointer is still returned.
    template <typename T>
    T* control(const char* name)
    {
        T* found = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void choose(const char* option) { control<QComboBox>("cbOption")->setCurrentText(QLatin1String(option)); }
    QImage preview() const { return page->frameEditor()->picture(); }
    // Reads the frame's current bitmap from disk with ImageFile::load, which throws on a file it
    // cannot read.
    QImage file(int index) const { return ImageFile::load(frames.framePath(index)); }
    QStringList cropLabels()
    {
        QStringList texts;
        for (const char* name : {"lbCropLeft", "lbCropTop", "lbCropWidth", "lbCropHeight"})
            texts << control<QLabel>(name)->text();
        return texts;
    }
    // Replaces runCropDialog so that the crop dialog gets these texts and is reported as accepted
    // without being shown; clicking btFineTune then reads the edits. The texts are passed
    // unchecked, so non-numeric input can be tried.
    void fineTune(const char* left, const char* top, const char* width, const char* height)
    {
        page->runCropDialog = [=](TfCropArea& dialog) {
            dialog.leftEdit()->setText(QLatin1String(left));
            dialog.topEdit()->setText(QLatin1String(top));
            dialog.widthEdit()->setText(QLatin1String(width));
            dialog.heightEdit()->setText(QLatin1String(height));
            return int(QDialog::Accepted);
        };
        control<QPushButton>("btFineTune")->click();
    }
};

// Label texts when no crop rectangle is set.
const QStringList kZeroLabels = {QStringLiteral("Left: 0"), QStringLiteral("Top: 0"), QStringLiteral("Width: 0"),
                                 QStringLiteral("Height: 0")};

} // namespace

// The filter list has 10 entries, each starting with a space. The tooltip, double space included,
// is compared literally.
TEST_F(EditorFixture, ControlsHaveTheirTextsRangesAndDefaults)
{
    QComboBox* filter = control<QComboBox>("cbFilter");
    EXPECT_EQ(filter->count(), 10);
    EXPECT_EQ(filter->itemText(0), QStringLiteral(" None"));
    EXPECT_EQ(filter->itemText(9), QStringLiteral(" FastLinear"));
    EXPECT_EQ(control<QComboBox>("cbZoom")->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(control<QComboBox>("cbOption")->currentText(), QStringLiteral("Resize"));
    EXPECT_EQ(control<QSpinBox>("seWidth")->maximum(), 9999);
    EXPECT_EQ(control<QSpinBox>("seAngle")->minimum(), -359);
    EXPECT_TRUE(control<QCheckBox>("cbAspect")->isChecked());
    struct Range { const char* name; int min, max; };
    for (const Range r : {Range{"tbContrast", -100, 100}, {"tbBrightness", -255, 255}, {"tbRed", -255, 255},
                          {"tbHsvHue", -180, 180}, {"tbHslLuminosity", -100, 100}}) {
        EXPECT_EQ(control<QSlider>(r.name)->minimum(), r.min) << r.name;
        EXPECT_EQ(control<QSlider>(r.name)->maximum(), r.max) << r.name;
    }
    EXPECT_EQ(control<QPushButton>("btFineTune")->toolTip(), QStringLiteral("Click to  fine tune the cropping area"));
    EXPECT_EQ(cropLabels(), kZeroLabels);
}

// With no frame opened, sliders, Apply, Apply All, Default and zoom change nothing. The file is
// unchanged, no thumbnail is refreshed, the slider keeps 50 and the zoom stays at 100.
TEST_F(EditorFixture, WithoutAnOpenFrameNothingActs)
{
    addFrames(1);
    const QImage before = file(0);
    control<QSlider>("tbBrightness")->setValue(50);
    choose("Brightness");
    control<QPushButton>("btApply")->click();
    control<QPushButton>("btApplyAll")->click();
    control<QPushButton>("btDefault")->click();
    control<QComboBox>("cbZoom")->setCurrentText(QStringLiteral("400%"));
    EXPECT_EQ(test::imageDifference(before, file(0)), "");
    EXPECT_TRUE(frames.changed.isEmpty());
    EXPECT_EQ(control<QSlider>("tbBrightness")->value(), 50);
    EXPECT_EQ(page->frameEditor()->zoom(), 100);
}

// At 640×480, width 320 gives height 320 × 480 / 640 = 240, and height 100 gives width 100 × 640 /
// 480 = 133.3, shown as 133. With the aspect rule off, width 0 leaves the preview at the frame's
// width of 640, and height 200 gives 640×200.
TEST_F(EditorFixture, AspectRuleFollowsTheFrameSize)
{
    addFrames(1);
    open();
    QSpinBox* width = control<QSpinBox>("seWidth");
    QSpinBox* height = control<QSpinBox>("seHeight");
    EXPECT_EQ(width->value(), 640);
    EXPECT_EQ(height->value(), 480);
    width->setValue(320);
    EXPECT_EQ(height->value(), 240);
    height->setValue(100);
    EXPECT_EQ(width->value(), 133);
    EXPECT_EQ(preview().size(), QSize(133, 100));

    control<QCheckBox>("cbAspect")->setChecked(false);
    width->setValue(0);
    height->setValue(200);
    EXPECT_EQ(preview().size(), QSize(640, 200));
}

// Typed digit by digit, each side keeps what is typed and the other follows.
TEST_F(EditorFixture, TypingASizeKeepsTheTypedSide)
{
    // At 640×360: width 320 gives height 180, height 90 gives width 160, and width 1001 gives
    // height 1001 × 360 / 640 = 563.06, shown as 563. Typing passes through 1, 10 and 100 before
    // 1001, and the typed side must end with exactly what was typed, not a value worked back from
    // the other side.
    addFrames(1, {640, 360});
    open();
    const struct {
        const char* field;
        const char* typed;
        int width, height;
    } cases[] = {{"seWidth", "320", 320, 180}, {"seHeight", "90", 160, 90}, {"seWidth", "1001", 1001, 563}};
    for (const auto& c : cases) {
        QSpinBox* field = control<QSpinBox>(c.field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(c.typed));
        EXPECT_EQ(control<QSpinBox>("seWidth")->value(), c.width) << c.typed;
        EXPECT_EQ(control<QSpinBox>("seHeight")->value(), c.height) << c.typed;
    }
}

// A clockwise quarter turn of 640×480 gives 480×640. The applied file must match both the preview
// and ImageOps::rotate by 270 with black and no antialiasing. Applying refreshes frame 0 once and
// unchecks the radio button.
TEST_F(EditorFixture, QuarterTurnPreviewAndApplyAgree)
{
    addFrames(1);
    open();
    choose("Rotate");
    control<QRadioButton>("rbClockwise")->click();
    const QImage shown = preview();
    EXPECT_EQ(shown.size(), QSize(480, 640));
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(test::imageDifference(shown, file(0)), "");
    EXPECT_EQ(test::imageDifference(ImageOps::rotate(originals[0], 270, Qt::black, false), file(0)), "");
    EXPECT_EQ(frames.changed, QList<int>{0});
    EXPECT_FALSE(control<QRadioButton>("rbClockwise")->isChecked());
}

// A 30° turn makes the picture wider than 640. The uncovered corner is mid-grey (128) in the
// preview but the button-face colour in the written file, which keeps the preview's size.
TEST_F(EditorFixture, CustomAngleCornersAreGreyInPreviewAndButtonFaceWhenApplied)
{
    addFrames(1);
    open();
    choose("Rotate");
    control<QRadioButton>("rbCustom")->click();
    control<QSpinBox>("seAngle")->setValue(30);
    control<QCheckBox>("cbAntialias")->click();
    EXPECT_GT(preview().width(), 640);
    EXPECT_EQ(preview().pixelColor(0, 0), QColor(128, 128, 128));
    control<QPushButton>("btApply")->click();
    const QImage applied = file(0);
    EXPECT_EQ(applied.size(), preview().size());
    EXPECT_EQ(applied.pixelColor(0, 0).rgb(), ImageEditorPage::buttonFace().rgb());
}

TEST_F(EditorFixture, LettersInTheAngleRotateByNothing)
{
    addFrames(1);
    open();
    choose("Rotate");
    control<QRadioButton>("rbCustom")->click();
    // The spin box refuses letters; the angle stays 0 and nothing turns.
    control<QSpinBox>("seAngle")->findChild<QLineEdit*>()->setText(QStringLiteral("abc"));
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(test::imageDifference(originals[0], file(0)), "");
}

// A valid fine tune sets the labels and the editor's selection. With "abc" as top, one error text
// is shown, left has already become 30, and the labels keep the earlier values. Applying a 100×50
// crop writes exactly that region and resets the labels to zero.
TEST_F(EditorFixture, FineTunedCropAndItsIntegerError)
{
    addFrames(1);
    open();
    choose("Crop");
    fineTune("10", "20", "100", "50");
    EXPECT_EQ(cropLabels(), (QStringList{QStringLiteral("Left: 10"), QStringLiteral("Top: 20"),
                                          QStringLiteral("Width: 100"), QStringLiteral("Height: 50")}));
    EXPECT_EQ(page->frameEditor()->selection(), QRect(10, 20, 100, 50));

    fineTune("30", "abc", "7", "7");
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("error: 'abc' is not a valid integer value")});
    EXPECT_EQ(page->cropRect(), QRect(30, 20, 100, 50)); // left was read before the error
    EXPECT_EQ(cropLabels()[0], QStringLiteral("Left: 10"));

    fineTune("10", "20", "100", "50");
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(test::imageDifference(originals[0].copy(10, 20, 100, 50), file(0)), "");
    EXPECT_EQ(cropLabels(), kZeroLabels);
}

// A drag from (30,40) to (130,90) includes both end pixels: width 130 − 30 + 1 = 101 and height 90
// − 40 + 1 = 51. After switching to Flip, the same kind of drag leaves no rectangle and no
// selection.
TEST_F(EditorFixture, DraggingOnTheCropPageSetsTheRectangleAndElsewhereClearsIt)
{
    addFrames(1);
    open();
    choose("Crop");
    QWidget* canvas = page->frameEditor()->widget();
    // Sends a left-button mouse event straight to the canvas. The buttons held are LeftButton
    // except on release, where none is held any more.
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, {30, 40});
    send(QEvent::MouseMove, {80, 60});
    send(QEvent::MouseMove, {130, 90});
    send(QEvent::MouseButtonRelease, {130, 90});
    EXPECT_EQ(page->cropRect(), QRect(30, 40, 101, 51));
    EXPECT_EQ(cropLabels(), (QStringList{QStringLiteral("Left: 30"), QStringLiteral("Top: 40"),
                                          QStringLiteral("Width: 101"), QStringLiteral("Height: 51")}));
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(test::imageDifference(originals[0].copy(30, 40, 101, 51), file(0)), "");

    // On another page the mouse selects nothing, and a drag leaves no rectangle.
    choose("Flip");
    send(QEvent::MouseButtonPress, {10, 10});
    send(QEvent::MouseMove, {50, 50});
    send(QEvent::MouseButtonRelease, {50, 50});
    EXPECT_EQ(page->cropRect(), QRect());
    EXPECT_FALSE(page->frameEditor()->hasSelection());
}

// Selecting frame 2 loads its 30×20 size. pageShown then opens frame 0 instead, so the base size
// and the width box become 64×48 and 64.
TEST_F(EditorFixture, SwitchingToThePageOpensTheFirstFrame)
{
    addFrames(2, {64, 48});
    frames.add(test::patternImage(30, 20), QStringLiteral("small"));
    page->frameSelected(2);
    EXPECT_EQ(page->editorBaseSize(), QSize(30, 20));
    page->pageShown();
    EXPECT_EQ(page->editorIndex(), 0);
    EXPECT_EQ(page->editorBaseSize(), QSize(64, 48));
    EXPECT_EQ(control<QSpinBox>("seWidth")->value(), 64);
}

// A crop of width 0 leaves the file at its full 640×480.
TEST_F(EditorFixture, CropWithoutWidthCropsNothing)
{
    addFrames(1);
    open();
    choose("Crop");
    fineTune("10", "20", "0", "50");
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(file(0).size(), QSize(640, 480));
}

// Choosing another operation clears the rectangle and the labels, and returning to Crop shows no
// selection.
TEST_F(EditorFixture, LeavingTheCropPageClearsTheRectangle)
{
    addFrames(1);
    open();
    choose("Crop");
    fineTune("10", "20", "100", "50");
    choose("Rotate");
    EXPECT_EQ(page->cropRect(), QRect());
    EXPECT_EQ(cropLabels(), kZeroLabels);
    choose("Crop");
    EXPECT_FALSE(page->frameEditor()->hasSelection());
}

// Brightness 40 is applied to all three channels. The slider then returns to 0, so a second Apply
// finds nothing to change and the file stays as after the first.
TEST_F(EditorFixture, ApplyResetsTheSlidersSoASecondApplyChangesNothing)
{
    addFrames(1);
    open();
    choose("Brightness");
    control<QSlider>("tbBrightness")->setValue(40);
    control<QPushButton>("btApply")->click();
    const QImage once = ImageOps::intensity(originals[0], 40, 40, 40);
    EXPECT_EQ(test::imageDifference(once, file(0)), "");
    EXPECT_EQ(control<QSlider>("tbBrightness")->value(), 0);
    control<QPushButton>("btApply")->click();
    EXPECT_EQ(test::imageDifference(once, file(0)), "");
}

// Frame 1's file is deleted. Apply All changes frames 0 and 2 once each, refreshes only those two,
// resets the slider, leaves progress at 0 and shows no message.
TEST_F(EditorFixture, ApplyAllChangesEveryFrameOnceAndSkipsMissingFiles)
{
    addFrames(3, {64, 48});
    QFile::remove(frames.framePath(1));
    open();
    choose("Contrast");
    control<QSlider>("tbContrast")->setValue(30);
    control<QPushButton>("btApplyAll")->click();
    EXPECT_EQ(test::imageDifference(ImageOps::contrast(originals[0], 30), file(0)), "");
    EXPECT_EQ(test::imageDifference(ImageOps::contrast(originals[2], 30), file(2)), "");
    EXPECT_EQ(frames.changed, (QList<int>{0, 2}));
    EXPECT_EQ(control<QSlider>("tbContrast")->value(), 0);
    EXPECT_EQ(progress.value, 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// Red moved to 10 and then to 20 gives a red change of 20, not 30, because each preview is
// computed again from the file; green −5 and blue 0 come along. Choosing 200% sets the editor's
// zoom to 200.
TEST_F(EditorFixture, PreviewsStartFromTheFileEveryTime)
{
    addFrames(1);
    open();
    choose("RGB");
    control<QSlider>("tbRed")->setValue(10);
    control<QSlider>("tbRed")->setValue(20);
    control<QSlider>("tbGreen")->setValue(-5);
    EXPECT_EQ(test::imageDifference(ImageOps::intensity(originals[0], 20, -5, 0), preview()), "");
    control<QComboBox>("cbZoom")->setCurrentText(QStringLiteral("200%"));
    EXPECT_EQ(page->frameEditor()->zoom(), 200);
}

// The file is cut to 100 bytes after opening. Applying shows exactly one error, which begins with
// the file's path, and the file keeps its 100 bytes and no refresh is recorded.
TEST_F(EditorFixture, ADamagedFrameFileIsReportedOnceAndKept)
{
    addFrames(1);
    open();
    QFile damaged(frames.framePath(0));
    ASSERT_TRUE(damaged.resize(100));
    choose("Color");
    control<QCheckBox>("cbNegative")->click();
    dialogs.shown.clear();
    control<QPushButton>("btApply")->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("error: ") + frames.framePath(0))) << dialogs.shown[0].toStdString();
    EXPECT_EQ(QFileInfo(frames.framePath(0)).size(), 100);
    EXPECT_TRUE(frames.changed.isEmpty());
}

TEST_F(EditorFixture, Screenshot)
{
    // Pictures of the page for a person to look at.
    if (test::screenshotFolder().isEmpty())
        GTEST_SKIP() << "run with --screenshot DIR to save pictures of the page";
    // Runs only when a screenshot folder is given. ffmpeg writes a single 640×360 test picture as
    // a 24-bit BGR bitmap, which is then added as a frame.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=640x360"), QStringLiteral("-frames:v"),
                                 QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"),
                                 work.file(QStringLiteral("shot.bmp"))}));
    frames.add(ImageFile::load(work.file(QStringLiteral("shot.bmp"))), QStringLiteral("clip"));
    open();
    page->show();
    // The page is shown, and one picture is saved per operation after a sample setting: a
    // fine-tuned crop, a 20° custom turn, or a hue of 90.
    for (const char* option : {"Resize", "Crop", "Rotate", "HSV"}) {
        choose(option);
        if (QLatin1String(option) == QLatin1String("Crop"))
            fineTune("100", "60", "300", "200");
        if (QLatin1String(option) == QLatin1String("Rotate")) {
            control<QRadioButton>("rbCustom")->click();
            control<QSpinBox>("seAngle")->setValue(20);
        }
        if (QLatin1String(option) == QLatin1String("HSV"))
            control<QSlider>("tbHsvHue")->setValue(90);
        test::saveScreenshot(*page, QStringLiteral("editor_%1.png").arg(QLatin1String(option)));
    }
}
