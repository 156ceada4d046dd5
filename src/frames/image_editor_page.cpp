/*
 * Builds the image editor strip above an EditorView. The strip holds the common controls and one
 * stacked option page per kind of edit. The control values are turned into an EditOperation, which
 * is previewed on the current frame or written back to one frame or to every frame. editorIndex_
 * selects the frame in EditorFrames. loadedFile_ names the file the controls were last reset for,
 * so frameLoaded and the queued open in frameAdded reload only when the frame has changed. quiet_
 * and followingAspect_ stop values the program sets from starting a preview or feeding back;
 * cropDrag_ ties mouse moves to the crop labels.
 */
#include "frames/image_editor_page.h"

#include "frames/crop_area_dialog.h"
#include "frames/editor_frames.h"
#include "frames/editor_slider.h"
#include "frames/editor_view.h"
#include "frames/frame_loop_guard.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/numbers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/named.h"
#include "platform/ui/running_job.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace {

constexpr int kStripHeight = 97;
// The combo items are built from this table and indexed back into it, so entry 2 is the 100%
// default chosen below.
const int kZooms[] = {25, 50, 100, 200, 400, 800, 1600};
// Item order must match both the stacked pages added in buildControls and EditOperation::Page,
// since currentOperation casts the combo index straight to Page.
const char* const kOptions[] = {"Resize", "Crop", "Rotate", "Flip", "Color",
                                "Contrast", "Brightness", "RGB", "HSV", "HSL"};
// The combo index, not the text, is passed on as EditOperation::filter.
const char* const kFilters[] = {" None", " Triangle", " Hermite", " Bell", " BSpline",
                                " Lanczos3", " Mitchell", " Nearest", " Linear", " FastLinear"};

QPushButton* button(const QString& text, const char* name, const QString& hint = {})
{
    auto* result = new QPushButton(text);
    result->setObjectName(QLatin1String(name));
    result->setToolTip(hint);
    return result;
}


// Unchecks every button of an exclusive group (Qt keeps one checked otherwise).
void uncheckAll(std::initializer_list<QAbstractButton*> buttons)
{
    // Every button must belong to one group, which is taken from the first. An exclusive group
    // will not let its last checked button be unchecked, so exclusivity is turned off for the
    // loop. Signals are blocked so no preview runs.
    auto* group = (*buttons.begin())->group();
    group->setExclusive(false);
    for (QAbstractButton* button : buttons) {
        const QSignalBlocker blocker(button);
        button->setChecked(false);
    }
    group->setExclusive(true);
}

} // namespace

ImageEditorPage::ImageEditorPage(EditorFrames& frames, Dialogs& dialogs, ProgressBar& progress, QWidget* parent)
    : QWidget(parent), frames_(frames), dialogs_(dialogs), progress_(progress), view_(new EditorView)
{
    // The crop dialog runs through this member, so how it is shown can be replaced without
    // changing btFineTuneClick.
    runCropDialog = [](TfCropArea& dialog) { return dialog.exec(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildControls());
    layout->addWidget(view_, 1);

    connect(view_, &EditorView::mousePressed, this, [this] { cropDrag_ = true; });
    connect(view_, &EditorView::mouseReleased, this, [this] { cropDrag_ = false; });
    connect(view_, &EditorView::mouseMoved, this, &ImageEditorPage::frameEditorMouseMove);
    // Puts the stack on the page of the current option.
    optionSwitch();
}

QColor ImageEditorPage::buttonFace() { return QApplication::palette().color(QPalette::Button); }

// ---- building the controls -------------------------------------------------------

QWidget* ImageEditorPage::buildControls()
{
    auto* strip = new QWidget;
    strip->setFixedHeight(kStripHeight);
    auto* common = new QGridLayout;
    auto* apply = button(QStringLiteral("Apply"), "btApply", QStringLiteral("Applys changes to current image"));
    auto* applyAll = button(QStringLiteral("Apply All"), "btApplyAll", QStringLiteral("Applys changes to all images"));
    auto* reset = button(QStringLiteral("Default"), "btDefault");
    zoom_ = named(new QComboBox, "cbZoom");
    zoom_->setToolTip(QStringLiteral("Changes the zoom level"));
    for (int percent : kZooms)
        zoom_->addItem(QString::number(percent) + u'%');
    zoom_->setCurrentIndex(2);
    option_ = named(new QComboBox, "cbOption");
    for (const char* text : kOptions)
        option_->addItem(QLatin1String(text));
    common->addWidget(apply, 0, 0);
    common->addWidget(applyAll, 1, 0);
    common->addWidget(new QLabel(QStringLiteral("Zoom:")), 0, 1);
    common->addWidget(zoom_, 0, 2);
    common->addWidget(new QLabel(QStringLiteral("Option:")), 1, 1);
    common->addWidget(option_, 1, 2);
    common->addWidget(reset, 2, 2);

    pages_ = named(new QStackedWidget, "pgOptions");
    pages_->addWidget(buildResizePage());
    pages_->addWidget(buildCropPage());
    pages_->addWidget(buildRotatePage());
    pages_->addWidget(buildFlipPage());
    pages_->addWidget(buildColorPage());
    // Each call fills the given slider list, which currentOperation reads later; the order of the
    // calls follows kOptions.
    pages_->addWidget(buildSliderPage({QString()}, {QStringLiteral("tbContrast")}, {{-100, 100}}, contrast_));
    pages_->addWidget(buildSliderPage({QString()}, {QStringLiteral("tbBrightness")}, {{-255, 255}}, brightness_));
    pages_->addWidget(buildSliderPage({QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")},
                                      {QStringLiteral("tbRed"), QStringLiteral("tbGreen"), QStringLiteral("tbBlue")},
                                      {{-255, 255}, {-255, 255}, {-255, 255}}, rgb_));
    pages_->addWidget(buildSliderPage({QStringLiteral("Hue"), QStringLiteral("Saturation"), QStringLiteral("Value")},
                                      {QStringLiteral("tbHsvHue"), QStringLiteral("tbHsvSaturation"), QStringLiteral("tbHsvValue")},
                                      {{-180, 180}, {-100, 100}, {-100, 100}}, hsv_));
    pages_->addWidget(buildSliderPage({QStringLiteral("Hue"), QStringLiteral("Saturation"), QStringLiteral("Luminosity")},
                                      {QStringLiteral("tbHslHue"), QStringLiteral("tbHslSaturation"), QStringLiteral("tbHslLuminosity")},
                                      {{-180, 180}, {-100, 100}, {-100, 100}}, hsl_));

    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->addLayout(common);
    row->addWidget(pages_, 1);

    connect(apply, &QPushButton::clicked, this, &ImageEditorPage::btApplyClick);
    connect(applyAll, &QPushButton::clicked, this, &ImageEditorPage::btApplyAllClick);
    connect(reset, &QPushButton::clicked, this, &ImageEditorPage::btDefaultClick);
    connect(zoom_, &QComboBox::currentIndexChanged, this, &ImageEditorPage::zoomChanged);
    connect(option_, &QComboBox::currentIndexChanged, this, &ImageEditorPage::optionSwitch);
    return strip;
}

QWidget* ImageEditorPage::buildResizePage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral(" Size (pixels) "));
    auto* grid = new QGridLayout(group);
    width_ = named(new QSpinBox, "seWidth");
    height_ = named(new QSpinBox, "seHeight");
    for (QSpinBox* spin : {width_, height_}) {
        // The range and the value 1 only hold until a frame is loaded and showCurrentFrame sets
        // the real size.
        spin->setRange(0, 9999);
        spin->setValue(1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Width")), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height")), 1, 0);
    grid->addWidget(height_, 1, 1);
    aspect_ = named(new QCheckBox(QStringLiteral("Maintain aspect ratio")), "cbAspect");
    aspect_->setChecked(true);
    filter_ = named(new QComboBox, "cbFilter");
    for (const char* text : kFilters)
        filter_->addItem(QLatin1String(text));
    auto* side = new QGridLayout;
    side->addWidget(aspect_, 0, 0, 1, 2);
    // Label above the list so the page fits the main window's minimum width.
    side->addWidget(new QLabel(QStringLiteral("Antialiasing filter:")), 1, 0, 1, 2);
    side->addWidget(filter_, 2, 0, 1, 2);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addLayout(side);
    layout->addStretch();

    // Each field passes itself first and the bases in the matching order, so one handler scales
    // either side.
    connect(width_, &QSpinBox::valueChanged, this,
            [this] { sizeFieldChanged(width_, height_, baseSize_.width(), baseSize_.height()); });
    connect(height_, &QSpinBox::valueChanged, this,
            [this] { sizeFieldChanged(height_, width_, baseSize_.height(), baseSize_.width()); });
    connect(filter_, &QComboBox::currentIndexChanged, this, &ImageEditorPage::preview);
    return page;
}

QWidget* ImageEditorPage::buildCropPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"lbCropLeft", "lbCropTop", "lbCropWidth", "lbCropHeight"};
    for (int i = 0; i < 4; ++i) {
        cropLabels_[i] = named(new QLabel, names[i]);
        // The labels fill a two-by-two grid: left at row 0 and top at row 1 in column 0, width and
        // height in column 1.
        grid->addWidget(cropLabels_[i], i % 2, i / 2);
    }
    // Runs after the loop because setCropRect writes into all four labels.
    setCropRect(QRect());
    grid->addWidget(new QLabel(QStringLiteral("Drag to create cropping area")), 2, 0, 1, 2);
    auto* fineTune = button(QStringLiteral("fine tune"), "btFineTune", QStringLiteral("Click to  fine tune the cropping area"));
    grid->addWidget(fineTune, 0, 2);
    grid->setColumnStretch(3, 1);
    connect(fineTune, &QPushButton::clicked, this, &ImageEditorPage::btFineTuneClick);
    return page;
}

QWidget* ImageEditorPage::buildRotatePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(page);
    const char* texts[] = {"90° Clockwise", "90° Counterclockwise", "180°", "Custom:"};
    const char* names[] = {"rbClockwise", "rbCounterclockwise", "rb180", "rbCustom"};
    for (int i = 0; i < 4; ++i) {
        rotations_[i] = named(new QRadioButton(QString::fromUtf8(texts[i])), names[i]);
        group->addButton(rotations_[i]);
        // Buttons sit in columns 0 and 2; Custom lands at row 1, column 2, beside the angle field
        // in column 3.
        grid->addWidget(rotations_[i], i % 2, (i / 2) * 2);
        connect(rotations_[i], &QRadioButton::clicked, this, &ImageEditorPage::preview);
    }
    angle_ = named(new QSpinBox, "seAngle");
    angle_->setRange(-359, 359);
    antialias_ = named(new QCheckBox(QStringLiteral("Antialiasing")), "cbAntialias");
    grid->addWidget(angle_, 1, 3);
    grid->addWidget(antialias_, 2, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    connect(angle_, &QSpinBox::valueChanged, this, &ImageEditorPage::preview);
    connect(antialias_, &QCheckBox::clicked, this, &ImageEditorPage::preview);
    return page;
}

QWidget* ImageEditorPage::buildFlipPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(page);
    flips_[0] = named(new QRadioButton(QStringLiteral("Flip Horizontally")), "rbFlipHorizontally");
    flips_[1] = named(new QRadioButton(QStringLiteral("Flip Vertically")), "rbFlipVertically");
    for (QRadioButton* flip : flips_) {
        group->addButton(flip);
        layout->addWidget(flip);
        connect(flip, &QRadioButton::clicked, this, &ImageEditorPage::preview);
    }
    layout->addStretch();
    return page;
}

QWidget* ImageEditorPage::buildColorPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    equalize_ = named(new QCheckBox(QStringLiteral("Auto Equalize")), "cbEqualize");
    negative_ = named(new QCheckBox(QStringLiteral("Negative")), "cbNegative");
    for (QCheckBox* box : {equalize_, negative_}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &ImageEditorPage::preview);
    }
    layout->addStretch();
    return page;
}

QWidget* ImageEditorPage::buildSliderPage(const QStringList& labels, const QStringList& names,
                                          const QList<QPair<int, int>>& ranges, QList<QSlider*>& sliders)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* slider = new EditorSlider;
        slider->setObjectName(names[i]);
        slider->setMinimumWidth(300);
        slider->setMaximumWidth(420);
        slider->setRange(ranges[i].first, ranges[i].second);
        grid->addWidget(new QLabel(labels[i]), i, 0);
        grid->addWidget(slider, i, 1);
        sliders << slider;
        // The user's press on the track or drag reports; values the program
        // sets (quiet_) report nothing.
        connect(slider, &QSlider::valueChanged, this, &ImageEditorPage::preview);
        // A press on the track also previews, even when it does not change the value.
        connect(slider, &QSlider::sliderPressed, this, &ImageEditorPage::preview);
    }
    grid->setColumnStretch(3, 1);
    return page;
}

// ---- state -----------------------------------------------------------------------------

QString ImageEditorPage::currentFile() const
{
    // An index outside the frames gives an empty path, which callers treat as no file.
    return editorIndex_ >= 0 && editorIndex_ < frames_.frameCount() ? frames_.framePath(editorIndex_) : QString();
}

bool ImageEditorPage::currentFileExists() const
{
    const QString path = currentFile();
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ImageEditorPage::setSpin(QSpinBox* spin, int value)
{
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

void ImageEditorPage::setCropRect(const QRect& rect)
{
    cropRect_ = rect;
    cropLabels_[0]->setText(QStringLiteral("Left: ") + QString::number(rect.left()));
    cropLabels_[1]->setText(QStringLiteral("Top: ") + QString::number(rect.top()));
    cropLabels_[2]->setText(QStringLiteral("Width: ") + QString::number(rect.width()));
    cropLabels_[3]->setText(QStringLiteral("Height: ") + QString::number(rect.height()));
}

EditOperation ImageEditorPage::currentOperation() const
{
    EditOperation operation;
    // The cast relies on the option items following EditOperation::Page order.
    operation.page = static_cast<EditOperation::Page>(option_->currentIndex());
    operation.width = width_->value();
    operation.height = height_->value();
    operation.filter = filter_->currentIndex();
    operation.cropRect = cropRect_;
    operation.rotation = EditOperation::Rotation::None;
    for (int i = 0; i < 4; ++i)
        if (rotations_[i]->isChecked())
            operation.rotation = static_cast<EditOperation::Rotation>(i + 1);
    // A text that is not a whole number turns by 0.
    operation.angle = StrToIntDef(angle_->text(), 0);
    operation.smooth = antialias_->isChecked();
    operation.flip = flips_[0]->isChecked()   ? EditOperation::Flip::Horizontal
                     : flips_[1]->isChecked() ? EditOperation::Flip::Vertical
                                              : EditOperation::Flip::None;
    operation.equalize = equalize_->isChecked();
    operation.negative = negative_->isChecked();
    using Page = EditOperation::Page;
    if (operation.page == Page::Contrast)
        operation.amount = contrast_[0]->value();
    else if (operation.page == Page::Brightness)
        operation.amount = brightness_[0]->value();
    // Only the RGB, HSV and HSL pages have three sliders; on any other page first, second and
    // third keep their defaults.
    const QList<QSlider*>* triple = operation.page == Page::Rgb ? &rgb_
                                    : operation.page == Page::Hsv ? &hsv_
                                    : operation.page == Page::Hsl ? &hsl_
                                                                  : nullptr;
    if (triple) {
        operation.first = (*triple)[0]->value();
        operation.second = (*triple)[1]->value();
        operation.third = (*triple)[2]->value();
    }
    return operation;
}

// ---- operations --------------------------------------------------------------------

void ImageEditorPage::openFrameInEditor()
{
    if (!currentFileExists())
        return;
    // The zoom is set before the picture so the first display already uses it.
    view_->setZoom(kZooms[zoom_->currentIndex()]);
    const std::optional<QSize> size = showCurrentFrame();
    if (!size)
        return;
    // baseSize_ and loadedFile_ change only after a successful load; baseSize_ is the size that
    // aspect scaling works from.
    baseSize_ = *size;
    loadedFile_ = currentFile();
    resetControls();
}

void ImageEditorPage::resetEditor()
{
    if (currentFileExists() && showCurrentFrame())
        resetControls();
}

// Loads the current file into the view and its size into the spin boxes, returning nullopt after
// reporting a load error. setSpin blocks signals, so writing the sizes neither starts aspect
// following nor previews.
std::optional<QSize> ImageEditorPage::showCurrentFrame()
{
    try {
        const QImage picture = ImageFile::load(currentFile());
        view_->setPicture(picture);
        setSpin(width_, picture.width());
        setSpin(height_, picture.height());
        return picture.size();
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
        return std::nullopt;
    }
}

void ImageEditorPage::resetControls()
{
    setCropRect(QRect());
    // Rotation buttons and angle are reset with signals blocked, so nothing previews.
    uncheckAll({rotations_[0], rotations_[1], rotations_[2], rotations_[3]});
    setSpin(angle_, 0);
    {
        // Values the program sets preview nothing.
        const QScopedValueRollback<bool> quiet(quiet_, true);
        for (QCheckBox* box : {antialias_, equalize_, negative_})
            box->setChecked(false);
        for (const QList<QSlider*>* sliders : {&contrast_, &brightness_, &rgb_, &hsv_, &hsl_})
            for (QSlider* slider : *sliders)
                slider->setValue(0);
    }
    uncheckAll({flips_[0], flips_[1]});
    // Brings the crop selection in line with the option now shown.
    optionSwitch();
}

void ImageEditorPage::blank()
{
    view_->blank();
    editorIndex_ = -1;
    loadedFile_.clear();
}

void ImageEditorPage::frameAdded(int index)
{
    editorIndex_ = index;
    // Only the first of several adds in one event-loop turn queues an open; later adds only move
    // editorIndex_. With three adds in one turn, one open runs, for the last index given.
    if (std::exchange(openQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        openQueued_ = false;
        // A frame already loaded is not opened again.
        if (loadedFile_ != currentFile())
            openFrameInEditor();
    });
}

bool ImageEditorPage::frameLoaded()
{
    // Opens the frame when nothing is loaded or a different frame is current. Returns false when
    // the file is missing or failed to load.
    if (loadedFile_.isEmpty() || loadedFile_ != currentFile())
        openFrameInEditor();
    return !loadedFile_.isEmpty() && loadedFile_ == currentFile();
}

void ImageEditorPage::frameSelected(int index)
{
    if (frames_.frameCount() <= 0)
        return;
    editorIndex_ = index;
    openFrameInEditor();
}

void ImageEditorPage::pageShown()
{
    if (frames_.frameCount() <= 0)
        return;
    optionSwitch();
    editorIndex_ = 0;
    openFrameInEditor();
}

void ImageEditorPage::optionSwitch()
{
    pages_->setCurrentIndex(option_->currentIndex());
    if (editorIndex_ < 0)
        return;
    // A crop rectangle of zero width or height is not shown as a selection.
    const bool crop = option_->currentIndex() == int(EditOperation::Page::Crop);
    view_->setSelecting(crop);
    if (crop) {
        view_->clearSelection();
        if (cropRect_.width() != 0 && cropRect_.height() != 0)
            view_->setSelection(cropRect_);
    } else if (view_->hasSelection()) {
        view_->clearSelection();
        setCropRect(QRect());
    }
}

void ImageEditorPage::preview()
{
    // The picture is read from the file on every preview, so previews never build on one another;
    // the view's own background fills the uncovered areas.
    if (quiet_ || editorIndex_ < 0 || !currentFileExists())
        return;
    try {
        const QImage picture = ImageFile::load(currentFile());
        view_->setPicture(applyEditOperation(picture, currentOperation(), EditorView::background()));
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}

void ImageEditorPage::sizeFieldChanged(QSpinBox* changed, QSpinBox* other, int changedBase, int otherBase)
{
    // The other side follows what is typed; its own change must not feed
    // back and rewrite the side under the cursor (typing 320 went 3, 4, 43).
    if (followingAspect_)
        return;
    // Zero fields and an unknown base are skipped, which also avoids dividing by zero. With a base
    // of 640x480, typing width 320 sets the height to Round(320 / 640 * 480) = 240.
    if (changed->value() != 0 && other->value() != 0 && aspect_->isChecked() && changedBase > 0) {
        const QScopedValueRollback following(followingAspect_, true);
        other->setValue(int(Round(double(changed->value()) / changedBase * otherBase)));
    }
    preview();
}

void ImageEditorPage::zoomChanged()
{
    if (editorIndex_ >= 0)
        view_->setZoom(kZooms[zoom_->currentIndex()]);
}

void ImageEditorPage::frameEditorMouseMove()
{
    // Updates the crop labels only while the mouse button is held over the view.
    if (!cropDrag_ || editorIndex_ < 0)
        return;
    if (view_->hasSelection())
        setCropRect(view_->selection());
    else
        setCropRect(QRect());
}

void ImageEditorPage::applyTo(int index, const QImage& picture)
{
    // Unlike the preview, the written result is filled with the button colour. The file is saved
    // in place and keeps the source picture's dpi.
    const QImage result = applyEditOperation(picture, currentOperation(), buttonFace());
    frames_.frameChanged(index, result);
    ImageFile::save(result, frames_.framePath(index), ImageFile::dpiOf(picture));
    view_->setPicture(result);
}

void ImageEditorPage::btApplyClick()
{
    // frameLoaded may open the frame first; Apply acts only if the current frame ends up loaded.
    if (editorIndex_ >= 0 && frameLoaded()) {
        if (currentFileExists()) {
            try {
                applyTo(editorIndex_, ImageFile::load(currentFile()));
            } catch (const KelvaraError& error) {
                dialogs_.error(error.message());
                return;
            }
            // resetEditor reloads the file and clears the controls, so the applied picture is kept
            // and shown again afterwards.
            const QImage applied = view_->picture();
            resetEditor();
            view_->setPicture(applied);
        }
        openFrameInEditor();
    }
    view_->clearSelection();
}

void ImageEditorPage::btApplyAllClick()
{
    if (editorIndex_ < 0 || !frameLoaded())
        return;
    {
        // The frames are rewritten in place: a stop keeps the frames changed
        // so far, each one whole, and says how many.
        const RunningJob job(window(), QStringLiteral("Apply All"));
        const int count = frames_.frameCount();
        int changed = 0;
        {
            // The guard sets the bar to 0..count and resets bar and cursor on every way out,
            // including a thrown error.
            FrameLoopGuard guard(progress_, 0, count);
            try {
                for (int i = 0; i < count; ++i) {
                    // Events are processed so a Stop can arrive; it is checked before each frame,
                    // so a frame is either changed whole or not touched.
                    QCoreApplication::processEvents();
                    if (job.stopRequested())
                        break;
                    if (QFileInfo::exists(frames_.framePath(i)))
                        applyTo(i, ImageFile::load(frames_.framePath(i)));
                    // Counts positions passed, missing files included. Stopping before frame 3 of
                    // 10 reports "3 of 10"; an error at frame i leaves changed at i.
                    changed = i + 1;
                    progress_.setValue(i + 1);
                }
            } catch (const KelvaraError& error) {
                dialogs_.error(error.message());
            }
        }
        if (job.stopRequested() && !job.closing())
            dialogs_.information(QStringLiteral("Stopped: %1 of %2 frames changed.").arg(changed).arg(count));
        // When the window is closing, the editor is not reloaded.
        if (job.closing())
            return;
    }
    // The job's block has ended before the editor is reloaded.
    resetEditor();
    openFrameInEditor();
    view_->clearSelection();
}

void ImageEditorPage::btDefaultClick()
{
    if (editorIndex_ >= 0)
        resetEditor();
}

void ImageEditorPage::btFineTuneClick()
{
    // The dialog starts from the picture size and the current rectangle.
    TfCropArea dialog(view_->picture().size(), cropRect_, this);
    if (runCropDialog(dialog) != QDialog::Accepted)
        return;
    // Read in this order; a field that is not a whole number stops the
    // reading, and the fields read before it keep their new values.
    QRect rect = cropRect_;
    // With left "10" and top "x", cropRect_ keeps the new left of 10, the error is shown, and the
    // labels and selection are not updated. moveLeft and moveTop keep the size; setWidth and
    // setHeight keep the corner.
    try {
        rect.moveLeft(StrToInt(dialog.leftEdit()->text()));
        cropRect_ = rect;
        rect.moveTop(StrToInt(dialog.topEdit()->text()));
        cropRect_ = rect;
        rect.setWidth(StrToInt(dialog.widthEdit()->text()));
        cropRect_ = rect;
        rect.setHeight(StrToInt(dialog.heightEdit()->text()));
        cropRect_ = rect;
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
        return;
    }
    setCropRect(rect);
    // A rectangle with zero width or height updates the labels but is not shown as a selection.
    if (rect.width() != 0 && rect.height() != 0)
        view_->setSelection(rect);
}
