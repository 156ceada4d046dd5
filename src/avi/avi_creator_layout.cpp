// The AVI Creator's controls and their places; behaviour is in avi_creator.cpp.
#include "avi/avi_composition.h"
#include "avi/avi_creator.h"
#include "platform/ui/thumbnail_view.h"
#include "transitions/transition_kinds.h"
#include "platform/ui/minimum_size.h"
#include "platform/ui/decimal_spin_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// Names an object (the names match the handler names in the header) and returns the same pointer,
// so creation, naming and assignment fit in one expression.
template <typename Widget>
Widget* withName(Widget* widget, const char* name, const char* hint = nullptr)
{
    widget->setObjectName(QString::fromLatin1(name));
    // Checked at compile time because QTimer, named through here too, is no QWidget and has no
    // setToolTip.
    if constexpr (std::is_base_of_v<QWidget, Widget>)
        if (hint)
            widget->setToolTip(QString::fromLatin1(hint));
    return widget;
}

// A flat glyph button; the fixed 30×28 size keeps the column of list buttons evenly lined up.
QToolButton* listButton(const char* name, const char* glyph, const char* hint)
{
    auto* button = withName(new QToolButton, name, hint);
    button->setText(QString::fromUtf8(glyph));
    button->setAutoRaise(true);
    button->setFixedSize(30, 28);
    return button;
}

// Seconds field from 0.1 to 50 in tenths; the value is set last, so it is held to the final range
// and one decimal (transition starts at 1, duration at 2).
QDoubleSpinBox* secondsSpin(const char* name, double initial)
{
    auto* spin = withName(new DecimalSpinBox, name);
    spin->setRange(0.1, 50);
    spin->setSingleStep(0.1);
    spin->setDecimals(1);
    spin->setValue(initial);
    return spin;
}

// No value is set here: QSpinBox starts at 0, which the range raises to its minimum of 1.
QSpinBox* sideSpin(const char* name)
{
    auto* spin = withName(new QSpinBox, name);
    spin->setRange(1, 65535);
    return spin;
}

// The initial index picks the starting entry, e.g. index 3 of the pixel formats is "24 Bit".
QComboBox* list(const char* name, const QStringList& items, int initial)
{
    auto* box = withName(new QComboBox, name);
    box->addItems(items);
    box->setCurrentIndex(initial);
    return box;
}

} // namespace

// Creates every control pointer the header declares except previewForm_, and places them; the
// widgets made without a parent pass to the dialog once the outer layout is installed on it below.
void TfAviCreator::buildWindow()
{
    setWindowTitle(QStringLiteral("AVI Creator"));
    slideView_ = withName(new ThumbnailView, "SlideView");
    slideView_->setThumbnailSize(QSize(270, 150));
    slideView_->setMinimumWidth(310);

    insert_ = listButton("btInsert", "+", "Inserts an image (can be single or multiple selection)");
    remove_ = listButton("btRemove", "−", "Removes the selected image");
    removeAll_ = listButton("btRemoveAll", "×", "Removes all images");
    up_ = listButton("btUp", "▲", "Moves image up");
    down_ = listButton("btDown", "▼", "Moves image down");
    // The stretch under the buttons keeps them packed at the top of their column.
    auto* buttons = new QVBoxLayout;
    for (QToolButton* button : {insert_, remove_, removeAll_, up_, down_})
        buttons->addWidget(button);
    buttons->addStretch(1);

    size_ = withName(new QLabel, "lbSize");
    transition_ = secondsSpin("seTransition", 1);
    duration_ = secondsSpin("seDuration", 2);
    effect_ = list("cbEffect", TransitionKindListItems(), 0);
    effect_->setMaxVisibleItems(20);
    applyAll_ = withName(new QPushButton(QStringLiteral("Apply All")), "btApplyAll", "sets  the current settings for all images");
    randomEffects_ = withName(new QPushButton(QStringLiteral("Random Effects")), "btRandomEffects",
                              "sets the effect for each image randomly");
    examplesButton_ = withName(new QPushButton(QStringLiteral("Examples")), "btExamples");
    // Grid: the size label spans row 0, rows 1 to 3 hold label, field and button, and "Examples"
    // sits in row 4 under the effect list's right end.
    auto* slideGroup = withName(new QGroupBox(QStringLiteral(" Image ")), "gbImage");
    auto* slideGrid = new QGridLayout(slideGroup);
    slideGrid->addWidget(size_, 0, 0, 1, 3);
    slideGrid->addWidget(new QLabel(QStringLiteral("Transition (sec):")), 1, 0);
    slideGrid->addWidget(transition_, 1, 1);
    slideGrid->addWidget(applyAll_, 1, 2);
    slideGrid->addWidget(new QLabel(QStringLiteral("Duration (sec):")), 2, 0);
    slideGrid->addWidget(duration_, 2, 1);
    slideGrid->addWidget(randomEffects_, 2, 2);
    slideGrid->addWidget(new QLabel(QStringLiteral("Transition effect:")), 3, 0);
    slideGrid->addWidget(effect_, 3, 1, 1, 2);
    slideGrid->addWidget(examplesButton_, 4, 2);

    frameWidth_ = sideSpin("seFrameWidth");
    frameHeight_ = sideSpin("seFrameHeight");
    // Auto-filled so that a colour set in its palette is painted; the box frame outlines a pale
    // background.
    backgroundSwatch_ = withName(new QLabel, "shBackground");
    backgroundSwatch_->setFixedSize(40, 20);
    backgroundSwatch_->setFrameShape(QFrame::Box);
    backgroundSwatch_->setAutoFillBackground(true);
    backgroundButton_ = withName(new QToolButton, "btBackground");
    backgroundButton_->setText(QStringLiteral("..."));
    // Index 4 of AviFrameRateEntries is the starting rate.
    fps_ = list("cbFps", AviFrameRateEntries(), 4);
    pixelFormat_ = list("cbPixelFormat",
                        {QStringLiteral("  1 Bit "), QStringLiteral("  4 Bit  "), QStringLiteral("  8 Bit"),
                         QStringLiteral("24 Bit"), QStringLiteral("32 Bit")},
                        3);
    // Left empty here; no codec entry is added in this file.
    codec_ = withName(new QComboBox, "cbCodec");
    quality_ = list("cbQuality", AviQualityNames(), 2);
    advanced_ = withName(new QPushButton(QStringLiteral("Advanced")), "btAdvanced", "Advanced Codec Settings (if supported)");
    stretch_ = withName(new QCheckBox(QStringLiteral("Stretch Images")), "chStretch");
    // Stretching is on unless the user clears it.
    stretch_->setChecked(true);
    auto* aviGroup = withName(new QGroupBox(QStringLiteral(" AVI ")), "gbAvi");
    auto* aviGrid = new QGridLayout(aviGroup);
    aviGrid->addWidget(new QLabel(QStringLiteral("Frame Width")), 0, 0);
    aviGrid->addWidget(frameWidth_, 0, 1);
    aviGrid->addWidget(new QLabel(QStringLiteral("Frame Height")), 0, 2);
    aviGrid->addWidget(frameHeight_, 0, 3);
    aviGrid->addWidget(new QLabel(QStringLiteral("Background")), 1, 0);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(backgroundSwatch_);
    backgroundRow->addWidget(backgroundButton_);
    backgroundRow->addStretch(1);
    aviGrid->addLayout(backgroundRow, 1, 1);
    aviGrid->addWidget(new QLabel(QStringLiteral("fps:")), 1, 2);
    aviGrid->addWidget(fps_, 1, 3);
    aviGrid->addWidget(new QLabel(QStringLiteral("Pixel Format")), 2, 0);
    aviGrid->addWidget(pixelFormat_, 2, 1);
    aviGrid->addWidget(stretch_, 2, 2, 1, 2);
    aviGrid->addWidget(new QLabel(QStringLiteral("Video compression codec:")), 3, 0, 1, 2);
    aviGrid->addWidget(codec_, 4, 0, 1, 3);
    aviGrid->addWidget(advanced_, 4, 3);
    aviGrid->addWidget(new QLabel(QStringLiteral("Quality:")), 5, 0);
    aviGrid->addWidget(quality_, 5, 1);

    // "output.avi" in the user's documents folder: a drive-letter path would
    // name a file in whatever folder the program was started from.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // QDir::filePath joins the folder and file name with the right separator.
    fileName_ = withName(new QLineEdit(QDir(documents).filePath(QStringLiteral("output.avi"))), "edFileName");
    fileNameButton_ = withName(new QToolButton, "btFileName");
    fileNameButton_->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("AVI filename:")));
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(fileNameButton_);

    preview_ = withName(new QPushButton(QStringLiteral("Preview")), "btPreview");
    writeAvi_ = withName(new QPushButton(QStringLiteral("Write AVI")), "btWriteAvi");
    stop_ = withName(new QPushButton(QStringLiteral("Stop")), "btStop");
    // Stop starts disabled, since no write is running when the window is built.
    stop_->setEnabled(false);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    for (QPushButton* button : {preview_, writeAvi_, stop_})
        actions->addWidget(button);

    status_ = withName(new QLabel, "lbStatus");
    // The bar is read as a percentage of 0 to 100, with its text hidden.
    progress_ = withName(new QProgressBar, "ProgressBar1");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    // Right column: both groups, the file row, a stretch that pushes the actions and status to the
    // bottom.
    auto* right = new QVBoxLayout;
    right->addWidget(slideGroup);
    right->addWidget(aviGroup);
    right->addLayout(fileRow);
    right->addStretch(1);
    right->addLayout(actions);
    right->addWidget(status_);
    auto* top = new QHBoxLayout;
    // The slide view takes stretch factor 1, so extra width goes to it rather than to the fields.
    top->addWidget(slideView_, 1);
    top->addLayout(buttons);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    // The top row takes all extra height; the progress bar keeps its own height at the bottom,
    // across the full width.
    layout->addLayout(top, 1);
    layout->addWidget(progress_);

    // Enter in a field must not press a button.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Parented to the dialog and given a 500 ms interval; it is not started here.
    controlTimer_ = withName(new QTimer(this), "ControlTimer");
    controlTimer_->setInterval(500);
    // 750×530 is both the smallest size allowed and the starting size.
    KeepMinimumSize(*this, 750, 530);
    resize(750, 530);
}
