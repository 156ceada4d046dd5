// The GIF page's controls and their places; behaviour is in gif_page.cpp.
// The tool-button table also names the handler each button runs, so a
// button's name, hint, icon and action are written once.
#include "gif/gif_page.h"

#include "transitions/gif_transition_effects.h"
#include "gif/gif_preview.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a flat 26x26 tool button with an 18x18 icon. The name is read as Latin-1 and the hint as
// UTF-8. The button has no parent until a layout takes it.
QToolButton* toolButton(const char* name, const char* hint, const QIcon& icon)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    return button;
}

// Makes a 64-pixel-wide spin box and gives its inner line edit a second designer name. That lets
// both the spin box and its edit be found by name. If findChild finds no line edit, only the spin
// box is named.
QSpinBox* makeSpin(const char* spinName, const char* editName, int minimum, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(spinName));
    spin->setRange(minimum, maximum);
    // With keyboard tracking on, every keystroke emits valueChanged. Typing "120" reports 1, then
    // 12, then 120, not only the final value.
    spin->setKeyboardTracking(true);
    spin->setFixedWidth(64);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(QString::fromLatin1(editName));
    return spin;
}

// A group box whose caption is shown as written, leading and trailing spaces included, and whose
// object name is the designer name.
QGroupBox* group(const char* name, const char* caption)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A group's grid of captions (column 0) beside their controls (column 1).
QGridLayout* captionGrid(QGroupBox* box, std::initializer_list<std::pair<const char*, QWidget*>> rows)
{
    // Passing the box to the constructor installs the grid as the box's layout, so callers only
    // need to fill it.
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Rows are filled top to bottom from row 0, so n pairs take rows 0 to n-1. Callers add their
    // own extra rows from n on, as buildGlobalGroup does with row 3 after three pairs.
    for (const auto& [caption, widget] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        grid->addWidget(widget, row++, 1);
    }
    return grid;
}

} // namespace

// The upper panel keeps its natural height; the stretch factor 1 gives all spare vertical space to
// the lower pages.
void GifAnimatorPage::buildPage()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildUpperPanel());
    lower_ = new GifLowerPages;
    layout->addWidget(lower_, 1);
}

QWidget* GifAnimatorPage::buildUpperPanel()
{
    // Built in their tab order.
    QGridLayout* tools = buildToolButtons();
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("ListBox3"));
    list_->setFixedWidth(76);
    QGroupBox* global = buildGlobalGroup();
    QGroupBox* current = buildCurrentGroup();
    QGroupBox* transition = buildTransitionGroup();
    QWidget* order = buildOrderColumn();

    // Two rows so the page fits the window's minimum width.
    auto* upper = new QWidget;
    upper->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addLayout(tools, 0, 0);
    grid->addWidget(order, 1, 0);
    grid->addWidget(list_, 0, 1, 2, 1);
    grid->addWidget(global, 0, 2);
    grid->addWidget(current, 0, 3);
    grid->addWidget(transition, 1, 2, 1, 2);
    // Column 4 has no widget; stretching it takes the spare width so the controls stay packed to
    // the left.
    grid->setColumnStretch(4, 1);
    return upper;
}

// Each row's Handler is a std::function taking the page, so it accepts a plain member pointer such
// as &GifAnimatorPage::openGif, called on the page passed in. The move buttons use lambdas to
// supply their step.
QGridLayout* GifAnimatorPage::buildToolButtons()
{
    struct ToolButtonRow {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        Handler handler;
    };
    // In their grid order, six to a row.
    const ToolButtonRow rows[] = {
        {"SpeedButton8", "Open GIF", QStyle::SP_DialogOpenButton, &GifAnimatorPage::openGif},
        {"SpeedButton9", "Save GIF", QStyle::SP_DialogSaveButton, &GifAnimatorPage::saveGif},
        {"SplitGIF", "Saves all images to disk", QStyle::SP_DirIcon, &GifAnimatorPage::splitGif},
        {"SpeedButton23", "Loads a captured frames into GIF project", QStyle::SP_ArrowRight,
         &GifAnimatorPage::loadCapturedFrames},
        {"SpeedButton3", "Captures an images", QStyle::SP_ArrowLeft, &GifAnimatorPage::copyToCapturedFrames},
        {"SpeedButton19", "Adds an image", QStyle::SP_FileIcon, &GifAnimatorPage::addImage},
        {"SpeedButton26", "Adds an images series", QStyle::SP_FileDialogListView, &GifAnimatorPage::addImageSeries},
        {"SpeedButton20", "Adds the empty image", QStyle::SP_FileDialogNewFolder, &GifAnimatorPage::addEmptyImage},
        {"SpeedButton15", "Copies an image and places it on the Clipboard", QStyle::SP_FileDialogContentsView,
         &GifAnimatorPage::copyFrame},
        {"SpeedButton16", "Pastes the image data from the Clipboard", QStyle::SP_FileDialogDetailedView,
         &GifAnimatorPage::pasteFrame},
        {"SpeedButton17", "Moves image up", QStyle::SP_ArrowUp, [](GifAnimatorPage& page) { page.moveCurrent(-1); }},
        {"SpeedButton18", "Moves image down", QStyle::SP_ArrowDown, [](GifAnimatorPage& page) { page.moveCurrent(+1); }},
        {"SpeedButton21", "Removes the current image", QStyle::SP_DialogDiscardButton, &GifAnimatorPage::removeCurrent},
        {"SpeedButton22", "Removes all images", QStyle::SP_TrashIcon, &GifAnimatorPage::removeAll},
        {"btResizeAll", "Resizes all images", QStyle::SP_TitleBarMaxButton, &GifAnimatorPage::resizeAll},
        {"btRotateAll", "Rotates all images", QStyle::SP_BrowserReload, &GifAnimatorPage::rotateAll},
        {"SpeedButton24", "Export to AVI", QStyle::SP_MediaPlay,
         [](GifAnimatorPage& page) {
             // The hook is read at click time, so one set after the page is built still takes
             // effect. While it is empty, a click does nothing.
             if (page.exportToAvi)
                 page.exportToAvi();
         }},
    };
    auto* tools = new QGridLayout;
    tools->setSpacing(1);
    int column = 0;
    for (const ToolButtonRow& row : rows) {
        QToolButton* button = toolButton(row.name, row.hint, style()->standardIcon(row.icon));
        // A row without a handler would still get a button, only with nothing bound to its click.
        if (row.handler)
            bindClick(button, row.handler);
        // Six buttons per row: the seventeen buttons fill rows 0 and 1 and five cells of row 2.
        // Index 13, "Removes all images", lands at row 2, column 1.
        tools->addWidget(button, column / 6, column % 6);
        ++column;
    }
    // Row 3 and column 6 lie past the last button; stretching them keeps the buttons packed at the
    // top left.
    tools->setRowStretch(3, 1);
    tools->setColumnStretch(6, 1);
    return tools;
}

// " Global parameters ": canvas size, frame delay and background.
QGroupBox* GifAnimatorPage::buildGlobalGroup()
{
    // Canvas sizes run from 0 to 9999 in each direction.
    width_ = makeSpin("GSizeWUp", "GSizeW", 0, 9999);
    height_ = makeSpin("GSizeHUp", "GSizeH", 0, 9999);
    // The delay is free text starting at 500, so the ranges in its hint are not enforced here.
    // saveGif checks the value with GifFrameDelayValid before saving.
    delay_ = new QLineEdit(QStringLiteral("500"));
    delay_->setObjectName(QStringLiteral("Edit2"));
    delay_->setToolTip(QStringLiteral("frame delay:\r\n40...90000 msec (for GIF),\r\n40...1000 msec (for AVI)"));
    delay_->setFixedWidth(64);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setToolTip(QStringLiteral("Background color - Double Click to Edit"));
    panel->setFixedSize(40, 22);
    panel->setFrameShape(QFrame::Box);
    // Auto-fill makes the frame paint its palette's background role, so a colour set in its
    // palette shows as the swatch.
    panel->setAutoFillBackground(true);
    backgroundPanel_ = panel;
    picker_ = toolButton("SpeedButton4", "Pick the background color from the image",
                         style()->standardIcon(QStyle::SP_DialogYesButton));
    // Checkable, so the picker stays pressed while the pick mode is on.
    picker_->setCheckable(true);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(backgroundPanel_);
    backgroundRow->addWidget(picker_);
    backgroundRow->addStretch(1);
    QGroupBox* global = group("GroupBox5", " Global parameters ");
    // The three caption rows take rows 0 to 2, which is why the background row goes in row 3.
    QGridLayout* grid = captionGrid(global, {{"Width:", width_}, {"Height:", height_}, {"Delay (ms):", delay_}});
    grid->addWidget(new QLabel(QStringLiteral("Background:")), 3, 0);
    grid->addLayout(backgroundRow, 3, 1);
    return global;
}

// " Current image ": the current frame's offsets and size.
QGroupBox* GifAnimatorPage::buildCurrentGroup()
{
    // Offsets may be negative, from -999 to 999, so a frame can sit left of or above the canvas
    // origin.
    offX_ = makeSpin("UpDown18", "Edit3", -999, 999);
    offY_ = makeSpin("UpDown19", "Edit5", -999, 999);
    offX_->setToolTip(QStringLiteral("Left"));
    offY_->setToolTip(QStringLiteral("Top"));
    sizeLabel_ = new QLabel(QStringLiteral("Size: 0x0"));
    sizeLabel_->setObjectName(QStringLiteral("Label77"));
    QGroupBox* current = group("GroupBox6", " Current image ");
    QGridLayout* grid = captionGrid(current, {{"Left:", offX_}, {"Top:", offY_}});
    // sizeLabel_ spans both columns of row 2, below the Left and Top rows. Stretching the empty
    // row 3 keeps those rows together at the top of the group.
    grid->setRowStretch(3, 1);
    grid->addWidget(sizeLabel_, 2, 0, 1, 2);
    return current;
}

// " Transition effect ": the effect list and its buttons.
QGroupBox* GifAnimatorPage::buildTransitionGroup()
{
    auto* transition = new QGroupBox(QStringLiteral(" Transition effect "));
    transition->setObjectName(QStringLiteral("GroupBox7"));
    auto* effects = new QListWidget;
    effects->setObjectName(QStringLiteral("ListBox4"));
    // The list starts with its first effect selected.
    effects->addItems(GifTransitionNames());
    effects->setCurrentRow(0);
    effects->setFixedHeight(64);
    auto* addEffect = new QPushButton(QStringLiteral("Add"));
    addEffect->setObjectName(QStringLiteral("btAddTransition"));
    addEffect->setToolTip(QStringLiteral("Adds the selected transition effect \r\nbetween the current image and the next image"));
    // Add starts disabled.
    addEffect->setEnabled(false);
    bindClick(addEffect, &GifAnimatorPage::addTransition);
    auto* demo = new QPushButton(QStringLiteral("Demo"));
    demo->setObjectName(QStringLiteral("btTransitionDemo"));
    bindClick(demo, &GifAnimatorPage::showTransitionDemo);
    auto* transitionLayout = new QHBoxLayout(transition);
    transitionLayout->setContentsMargins(6, 2, 6, 4);
    transitionLayout->addWidget(effects, 1);
    auto* transitionButtons = new QVBoxLayout;
    transitionButtons->addWidget(addEffect);
    transitionButtons->addWidget(demo);
    transitionButtons->addStretch(1);
    transitionLayout->addLayout(transitionButtons);
    return transition;
}

// " Images order  ", the preview button, and the Stop button a running
// "Save GIF" shows.
QWidget* GifAnimatorPage::buildOrderColumn()
{
    auto* order = new QGroupBox(QStringLiteral(" Images order  "));
    order->setObjectName(QStringLiteral("RadioGroup1"));
    auto* forward = new QRadioButton(QStringLiteral("forward"));
    backward_ = new QRadioButton(QStringLiteral("backward"));
    forward->setChecked(true);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->setContentsMargins(4, 2, 4, 4);
    orderLayout->setSpacing(4);
    orderLayout->addWidget(forward);
    orderLayout->addWidget(backward_);
    // The minimum width is fixed from the current size hint, so the caption and both radio buttons
    // are not squeezed when the window narrows.
    order->setMinimumWidth(order->sizeHint().width());
    previewButton_ = new QPushButton(QStringLiteral("Preview"));
    previewButton_->setObjectName(QStringLiteral("btGIFpreview"));
    previewButton_->setCheckable(true);
    stopSaveButton_ = new QPushButton(QStringLiteral("Stop"));
    stopSaveButton_->setObjectName(QStringLiteral("btStopGifSave"));
    stopSaveButton_->setToolTip(QStringLiteral("Stops saving the GIF file"));
    // Hidden when built; saveGif hands this button to its RunningJob through setStopButton.
    stopSaveButton_->hide();
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(order);
    columnLayout->addWidget(previewButton_);
    columnLayout->addWidget(stopSaveButton_);
    columnLayout->addStretch(1);
    return column;
}

// The colour picker's cursor: a small pipette whose tip is the hot spot.
QCursor GifAnimatorPage::pipetteCursor()
{
    // A transparent 32x32 pixmap keeps everything outside the drawing see-through.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    // The 2-pixel stroke from (2,29) to (14,17) is the pipette's tube, running up and to the right
    // from the bottom-left corner.
    painter.drawLine(2, 29, 14, 17);
    painter.setBrush(Qt::black);
    // The body is drawn in coordinates moved to (20,11) and turned 45 degrees. The rounded
    // rectangle around that point then lines up with the tube.
    painter.translate(20, 11);
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-4, -8, 8, 14), 2, 2);
    painter.end();
    // The hot spot (1,30) sits just past the tube's end at (2,29), so a click samples the pixel
    // under the pipette's tip.
    return QCursor(pixmap, 1, 30);
}

// "All graphics" and one entry per format of the Add-image dialog.
const QStringList& GifAnimatorPage::addImageFilters()
{
    // The function-local static list is built once, on the first call, and every caller gets a
    // reference to that same list. "All graphics" is first, so it is the dialog's first entry.
    static const QStringList filters = {
        QStringLiteral("All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.png *.bmp *.wmf *.emf *.ico *.cur)"),
        QStringLiteral("JPEG files (*.jpg *.jpeg)"), QStringLiteral("GIF files (*.gif)"),
        QStringLiteral("TIFF files (*.tif *.tiff)"), QStringLiteral("PCX files (*.pcx)"),
        QStringLiteral("PNG files (*.png)"), QStringLiteral("BMP files (*.bmp)"),
        QStringLiteral("WMF files (*.wmf)"), QStringLiteral("EMF files (*.emf)"),
        QStringLiteral("ICO files (*.ico)"), QStringLiteral("CUR files (*.cur)"),
    };
    return filters;
}
