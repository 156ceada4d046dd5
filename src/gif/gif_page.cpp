#include "gif/gif_page.h"

#include "frames/batch_frames.h"
#include "frames/frame_store.h"
#include "frames/image_size_dialog.h"
#include "frames/rotate_dialog.h"
#include "frames/work_bitmap.h"
#include "gif/gif_import.h"
#include "gif/gif_preview.h"
#include "gif/gif_project.h"
#include "gif/gif_save.h"
#include "gif/gif_split.h"
#include "gif/gif_transition.h"
#include "gif/gif_transition_form.h"
#include "gif/image_series_dialog.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/numbers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guards.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// "All graphics" and one entry per format of the Add-image dialog.
const QStringList& addImageFilters()
{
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

// The colour picker's cursor: a small pipette whose tip is the hot spot.
QCursor pipetteCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(2, 29, 14, 17);
    painter.setBrush(Qt::black);
    painter.translate(20, 11);
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-4, -8, 8, 14), 2, 2);
    painter.end();
    return QCursor(pixmap, 1, 30);
}

std::optional<QImage> loadWorkFrame(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImage picture = ReadWorkBitmap(path);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

QSpinBox* makeSpin(const char* spinName, const char* editName, int minimum, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(spinName));
    spin->setRange(minimum, maximum);
    spin->setKeyboardTracking(true);
    spin->setFixedWidth(64);
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setObjectName(QString::fromLatin1(editName));
    return spin;
}

} // namespace

TGifPage::TGifPage(GifProject& project, Dialogs& dialogs, QProgressBar* progress, TForm22& series, QWidget* parent)
    : QWidget(parent), project_(project), dialogs_(dialogs), progress_(progress), series_(series)
{
    setObjectName(QStringLiteral("GifAnimatorPage"));
    runSeries = [](TForm22& dialog) { return dialog.exec() == QDialog::Accepted; };
    runImageSize = [](TfImageSize& dialog) { return dialog.exec() == QDialog::Accepted; };
    runRotate = [](TfRotate& dialog) { return dialog.exec() == QDialog::Accepted; };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildUpperPanel());
    layout->addWidget(buildLowerPages(), 1);
}

QToolButton* TGifPage::addButton(const char* name, const char* hint, const QIcon& icon, void (TGifPage::*handler)())
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    if (handler)
        connect(button, &QToolButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return button;
}

QWidget* TGifPage::buildUpperPanel()
{
    QStyle* s = style();
    const auto icon = [s](QStyle::StandardPixmap p) { return s->standardIcon(p); };
    auto* tools = new QGridLayout;
    tools->setSpacing(1);
    struct ButtonRow {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        void (TGifPage::*handler)();
    };
    const ButtonRow rows[] = {
        {"SpeedButton8", "Open GIF", QStyle::SP_DialogOpenButton, &TGifPage::SpeedButton8Click},
        {"SpeedButton9", "Save GIF", QStyle::SP_DialogSaveButton, &TGifPage::saveGif},
        {"SplitGIF", "Saves all images to disk", QStyle::SP_DirIcon, &TGifPage::SplitGIFClick},
        {"SpeedButton23", "Loads a captured frames into GIF project", QStyle::SP_ArrowRight, &TGifPage::SpeedButton23Click},
        {"SpeedButton3", "Captures an images", QStyle::SP_ArrowLeft, &TGifPage::SpeedButton3Click},
        {"SpeedButton19", "Adds an image", QStyle::SP_FileIcon, &TGifPage::SpeedButton19Click},
        {"SpeedButton26", "Adds an images series", QStyle::SP_FileDialogListView, &TGifPage::SpeedButton26Click},
        {"SpeedButton20", "Adds the empty image", QStyle::SP_FileDialogNewFolder, &TGifPage::SpeedButton20Click},
        {"SpeedButton15", "Copies an image and places it on the Clipboard", QStyle::SP_FileDialogContentsView, &TGifPage::SpeedButton15Click},
        {"SpeedButton16", "Pastes the image data from the Clipboard", QStyle::SP_FileDialogDetailedView, &TGifPage::SpeedButton16Click},
        {"SpeedButton17", "Moves image up", QStyle::SP_ArrowUp, &TGifPage::SpeedButton17Click},
        {"SpeedButton18", "Moves image down", QStyle::SP_ArrowDown, &TGifPage::SpeedButton18Click},
        {"SpeedButton21", "Removes the current image", QStyle::SP_DialogDiscardButton, &TGifPage::SpeedButton21Click},
        {"SpeedButton22", "Removes all images", QStyle::SP_TrashIcon, &TGifPage::SpeedButton22Click},
        {"btResizeAll", "Resizes all images", QStyle::SP_TitleBarMaxButton, &TGifPage::ResizeAllClick},
        {"btRotateAll", "Rotates all images", QStyle::SP_BrowserReload, &TGifPage::RotateAllClick},
        {"SpeedButton24", "Export to AVI", QStyle::SP_MediaPlay, nullptr},
    };
    int column = 0;
    for (const ButtonRow& row : rows)
        tools->addWidget(addButton(row.name, row.hint, icon(row.icon), row.handler), column / 6, column % 6), ++column;
    tools->setRowStretch(3, 1);
    tools->setColumnStretch(6, 1);

    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("ListBox3"));
    list_->setFixedWidth(76);
    connect(list_, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBox3Click(); }); });

    // " Global parameters "
    auto* global = new QGroupBox(QStringLiteral(" Global parameters "));
    global->setObjectName(QStringLiteral("GroupBox5"));
    width_ = makeSpin("GSizeWUp", "GSizeW", 0, 9999);
    height_ = makeSpin("GSizeHUp", "GSizeH", 0, 9999);
    for (QSpinBox* spin : {width_, height_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { guarded([this] { GlobalSizeChange(); }); });
    delay_ = new QLineEdit(QStringLiteral("500"));
    delay_->setObjectName(QStringLiteral("Edit2"));
    delay_->setToolTip(QStringLiteral("frame delay:\r\n40...90000 msec (for GIF),\r\n40...1000 msec (for AVI)"));
    delay_->setFixedWidth(64);
    connect(delay_, &QLineEdit::textChanged, this, &TGifPage::Edit2Change);
    backgroundPanel_ = new QFrame;
    backgroundPanel_->setObjectName(QStringLiteral("Panel2"));
    backgroundPanel_->setToolTip(QStringLiteral("Background color - Double Click to Edit"));
    backgroundPanel_->setFixedSize(40, 22);
    static_cast<QFrame*>(backgroundPanel_)->setFrameShape(QFrame::Box);
    backgroundPanel_->setAutoFillBackground(true);
    backgroundPanel_->installEventFilter(this);
    picker_ = addButton("SpeedButton4", "Pick the background color from the image", icon(QStyle::SP_DialogYesButton),
                        nullptr);
    picker_->setCheckable(true);
    connect(picker_, &QToolButton::clicked, this, &TGifPage::SpeedButton4Click);
    setBackground(project_.background);
    auto* globalGrid = new QGridLayout(global);
    globalGrid->setContentsMargins(6, 2, 6, 4);
    globalGrid->setVerticalSpacing(2);
    globalGrid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 0);
    globalGrid->addWidget(width_, 0, 1);
    globalGrid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 0);
    globalGrid->addWidget(height_, 1, 1);
    globalGrid->addWidget(new QLabel(QStringLiteral("Delay (ms):")), 2, 0);
    globalGrid->addWidget(delay_, 2, 1);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(backgroundPanel_);
    backgroundRow->addWidget(picker_);
    backgroundRow->addStretch(1);
    globalGrid->addWidget(new QLabel(QStringLiteral("Background:")), 3, 0);
    globalGrid->addLayout(backgroundRow, 3, 1);

    // " Current image "
    auto* current = new QGroupBox(QStringLiteral(" Current image "));
    current->setObjectName(QStringLiteral("GroupBox6"));
    offX_ = makeSpin("UpDown18", "Edit3", -999, 999);
    offY_ = makeSpin("UpDown19", "Edit5", -999, 999);
    offX_->setToolTip(QStringLiteral("Left"));
    offY_->setToolTip(QStringLiteral("Top"));
    for (QSpinBox* spin : {offX_, offY_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { guarded([this] { OffsetChange(); }); });
    sizeLabel_ = new QLabel(QStringLiteral("Size: 0x0"));
    sizeLabel_->setObjectName(QStringLiteral("Label77"));
    auto* currentGrid = new QGridLayout(current);
    currentGrid->setContentsMargins(6, 2, 6, 4);
    currentGrid->setVerticalSpacing(2);
    currentGrid->setRowStretch(3, 1);
    currentGrid->addWidget(new QLabel(QStringLiteral("Left:")), 0, 0);
    currentGrid->addWidget(offX_, 0, 1);
    currentGrid->addWidget(new QLabel(QStringLiteral("Top:")), 1, 0);
    currentGrid->addWidget(offY_, 1, 1);
    currentGrid->addWidget(sizeLabel_, 2, 0, 1, 2);

    // " Transition effect ": the list and its buttons.
    auto* transition = new QGroupBox(QStringLiteral(" Transition effect "));
    transition->setObjectName(QStringLiteral("GroupBox7"));
    auto* effects = new QListWidget;
    effects->setObjectName(QStringLiteral("ListBox4"));
    effects->addItems(GifTransitionNames());
    effects->setCurrentRow(0);
    effects->setFixedHeight(64);
    auto* addEffect = new QPushButton(QStringLiteral("Add"));
    addEffect->setObjectName(QStringLiteral("btAddTransition"));
    addEffect->setToolTip(QStringLiteral("Adds the selected transition effect \r\nbetween the current image and the next image"));
    addEffect->setEnabled(false);
    connect(addEffect, &QPushButton::clicked, this, [this] { guarded([this] { btAddTransitionClick(); }); });
    auto* demo = new QPushButton(QStringLiteral("Demo"));
    demo->setObjectName(QStringLiteral("btTransitionDemo"));
    connect(demo, &QPushButton::clicked, this, &TGifPage::btTransitionDemoClick);
    auto* transitionLayout = new QHBoxLayout(transition);
    transitionLayout->setContentsMargins(6, 2, 6, 4);
    transitionLayout->addWidget(effects, 1);
    auto* transitionButtons = new QVBoxLayout;
    transitionButtons->addWidget(addEffect);
    transitionButtons->addWidget(demo);
    transitionButtons->addStretch(1);
    transitionLayout->addLayout(transitionButtons);

    // " Images order  " and the preview button.
    auto* order = new QGroupBox(QStringLiteral(" Images order  "));
    order->setObjectName(QStringLiteral("RadioGroup1"));
    forward_ = new QRadioButton(QStringLiteral("forward"));
    backward_ = new QRadioButton(QStringLiteral("backward"));
    forward_->setChecked(true);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->setContentsMargins(4, 2, 4, 4);
    orderLayout->setSpacing(4);
    orderLayout->addWidget(forward_);
    orderLayout->addWidget(backward_);
    order->setMinimumWidth(order->sizeHint().width());
    connect(forward_, &QRadioButton::toggled, this, &TGifPage::RadioGroup1Click);
    previewButton_ = new QPushButton(QStringLiteral("Preview"));
    previewButton_->setObjectName(QStringLiteral("btGIFpreview"));
    previewButton_->setCheckable(true);
    connect(previewButton_, &QPushButton::clicked, this, [this] { guarded([this] { btGIFpreviewClick(); }); });
    auto* orderRow = new QVBoxLayout;
    orderRow->addWidget(order);
    orderRow->addWidget(previewButton_);
    orderRow->addStretch(1);

    // Two rows so the page fits the window's minimum width.
    auto* upper = new QWidget;
    upper->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addLayout(tools, 0, 0);
    grid->addLayout(orderRow, 1, 0);
    grid->addWidget(list_, 0, 1, 2, 1);
    grid->addWidget(global, 0, 2);
    grid->addWidget(current, 0, 3);
    grid->addWidget(transition, 1, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    return upper;
}

QWidget* TGifPage::buildLowerPages()
{
    lowerPages_ = new QStackedWidget;
    lowerPages_->setObjectName(QStringLiteral("PageControl3"));
    viewTab_ = new QWidget;
    viewTab_->setObjectName(QStringLiteral("GIFframeViewTab"));
    previewTab_ = new QWidget;
    previewTab_->setObjectName(QStringLiteral("GIFpreviewTab"));
    view_ = new GifFrameView(viewTab_);
    view_->setObjectName(QStringLiteral("GIFview"));
    view_->hide();
    connect(view_, &GifFrameView::pressed, this, &TGifPage::GIFviewMouseDown);
    preview_ = new GifPreviewView(previewTab_);
    preview_->setObjectName(QStringLiteral("GIFpreview"));
    preview_->hide();
    lowerPages_->addWidget(viewTab_);
    lowerPages_->addWidget(previewTab_);
    return lowerPages_;
}

std::vector<TGifPage::ControlRow> TGifPage::controlRows()
{
    const auto frames = [this] { return !project_.empty(); };
    const auto selected = [this] { return !project_.empty() && currentIndex() >= 0; };
    const auto hasNext = [this, selected] { return selected() && currentIndex() < project_.count() - 1; };
    const auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    std::vector<ControlRow> rows = {
        {named("SpeedButton23"), [this] { return project_.store().count() > 0; }},
        {named("SpeedButton3"), frames},
        {named("SplitGIF"), frames},
        {named("btResizeAll"), frames},
        {named("btRotateAll"), frames},
        {named("SpeedButton22"), frames},
        {previewButton_, [this] { return project_.count() >= 2; }},
        // Export to AVI waits for the AVI Creator.
        {named("SpeedButton24"), [] { return false; }},
        {named("SpeedButton15"), selected},
        {named("SpeedButton16"), selected},
        {named("SpeedButton21"), selected},
        {named("SpeedButton17"), [this, selected] { return selected() && currentIndex() > 0; }},
        {named("SpeedButton18"), hasNext},
        {named("btAddTransition"), hasNext},
    };
    return rows;
}

void TGifPage::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
}

int TGifPage::currentIndex() const
{
    const int row = list_->currentRow();
    return row >= 0 && row < project_.count() && list_->item(row)->isSelected() ? row : -1;
}

void TGifPage::selectRow(int row)
{
    list_->setCurrentRow(row);
}

int TGifPage::insertionIndex() const
{
    return std::max(currentIndex(), 0);
}

QStringList TGifPage::framePaths() const
{
    QStringList paths;
    for (int k = 0; k < project_.count(); ++k)
        paths << project_.framePath(k);
    return paths;
}

void TGifPage::syncNames()
{
    while (list_->count() < project_.count())
        list_->addItem(GifFrameName(list_->count() + 1));
    while (list_->count() > project_.count())
        delete list_->takeItem(list_->count() - 1);
}

void TGifPage::syncGlobalSize()
{
    const QSignalBlocker blockWidth(width_);
    const QSignalBlocker blockHeight(height_);
    width_->setValue(project_.globalSize.width());
    height_->setValue(project_.globalSize.height());
}

void TGifPage::syncDelayText()
{
    const QSignalBlocker block(delay_);
    delay_->setText(QString::number(project_.FrameDelay));
}

void TGifPage::setBackground(const QColor& color)
{
    project_.background = color;
    QPalette palette = backgroundPanel_->palette();
    palette.setColor(QPalette::Window, color);
    backgroundPanel_->setPalette(palette);
}

void TGifPage::ShowCurrentGifFrame()
{
    const int index = currentIndex();
    if (project_.empty() || index < 0)
        return;
    previewButton_->setChecked(false);
    stopPreview();
    syncGlobalSize();
    const std::optional<QImage> picture = project_.framePicture(index);
    if (!picture)
        return;
    sizeLabel_->setText(QStringLiteral("Size: %1x%2").arg(picture->width()).arg(picture->height()));
    {
        const QSignalBlocker blockX(offX_);
        const QSignalBlocker blockY(offY_);
        offX_->setValue(project_.OffX[size_t(index)]);
        offY_->setValue(project_.OffY[size_t(index)]);
    }
    const QSize size = project_.globalSize;
    view_->resize(size);
    view_->setImage(project_.composedFrame(index).value_or(QImage()));
    growWindow();
    if (view_->width() < viewTab_->width())
        view_->move((viewTab_->width() - view_->width()) / 2, view_->y());
    view_->show();
}

void TGifPage::growWindow()
{
    QWidget* top = window();
    if (top == this || !top->screen())
        return;
    const QSize screen = top->screen()->size();
    const int h = project_.globalSize.height();
    const int w = project_.globalSize.width();
    QSize grown = top->size();
    if (h > 165 && h + 335 < screen.height() && grown.height() < h + 335)
        grown.setHeight(h + 335);
    if (w > 540 && w + 260 < screen.width() && grown.width() < w + 260)
        grown.setWidth(w + 260);
    if (grown != top->size()) {
        top->resize(grown);
        // Let the layout hand the page its new size before the view is centred.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void TGifPage::ListBox3Click()
{
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton23Click()
{
    FrameStore& store = project_.store();
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, store.count());
    for (int i = 0; i < store.count(); ++i) {
        if (store.frameExists(i)) {
            const int number = project_.copyFrameFile(store.framePath(i));
            project_.appendFrame(number);
            syncNames();
            project_.growTo(QImageReader(project_.framePath(project_.count() - 1)).size());
        }
        progress.setValue(i + 1);
    }
    syncGlobalSize();
}

void TGifPage::Panel2DblClick()
{
    if (const std::optional<QColor> color = dialogs_.color(project_.background))
        setBackground(*color);
}

void TGifPage::SpeedButton4Click()
{
    view_->setCursor(picker_->isChecked() ? pipetteCursor() : QCursor());
}

void TGifPage::GIFviewMouseDown(const QPoint& point)
{
    if (!picker_->isChecked())
        return;
    const QImage& image = view_->image();
    if (image.valid(point))
        setBackground(image.pixelColor(point));
    view_->unsetCursor();
    picker_->setChecked(false);
}

void TGifPage::Edit2Change(const QString& text)
{
    project_.FrameDelay = StrToIntDef(text, 500);
}

void TGifPage::SpeedButton15Click()
{
    if (currentIndex() < 0 || view_->image().isNull())
        return;
    QGuiApplication::clipboard()->setImage(view_->image());
}

void TGifPage::SpeedButton16Click()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) {
        dialogs_.warningYes(QStringLiteral("Clipboard does not contain graphic objects"));
        return;
    }
    if (project_.empty())
        return;
    const BusyCursor busy;
    const int index = insertionIndex();
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (project_.frameExists(index)) {
        WriteWorkBitmap(picture, project_.framePath(index));
        project_.OffX[size_t(index)] = 0;
        project_.OffY[size_t(index)] = 0;
    }
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton17Click()
{
    const int i = currentIndex();
    if (i <= 0)
        return;
    project_.swapFrames(i, i - 1);
    selectRow(i - 1);
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton18Click()
{
    const int i = currentIndex();
    if (i < 0 || i >= project_.count() - 1)
        return;
    project_.swapFrames(i, i + 1);
    selectRow(i + 1);
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton19Click()
{
    const BusyCursor busy;
    const int index = insertionIndex();
    if (const std::optional<QString> path = dialogs_.openFile(QStringLiteral("Open"), QString(), addImageFilters())) {
        const QImage picture = ImageFile::load(*path);
        const bool wasEmpty = project_.empty();
        const int number = project_.storeFrameFile(picture);
        if (wasEmpty)
            project_.globalSize = picture.size();
        project_.insertFrame(index, number);
        syncNames();
        selectRow(project_.count() - 1);
    }
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton26Click()
{
    const bool accepted = runSeries(series_);
    const QStringList paths = series_.paths();
    series_.clearPaths();
    if (!accepted || paths.isEmpty())
        return;
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, int(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        const QImage picture = ImageFile::load(paths[i]);
        if (project_.empty())
            project_.globalSize = picture.size();
        project_.appendFrame(project_.storeFrameFile(picture));
        syncNames();
        progress.setValue(i + 1);
    }
    syncGlobalSize();
}

void TGifPage::SpeedButton20Click()
{
    const BusyCursor busy;
    const int index = insertionIndex();
    if (project_.empty())
        project_.globalSize = QSize(100, 100);
    QImage blank(project_.globalSize, QImage::Format_RGB888);
    blank.fill(project_.background);
    project_.insertFrame(index, project_.storeFrameFile(blank));
    syncNames();
    syncGlobalSize();
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton21Click()
{
    const int i = currentIndex();
    if (i < 0 || !dialogs_.confirm(QStringLiteral("This image will be deleted. Are you sure?")))
        return;
    project_.removeFrame(i);
    syncNames();
    if (project_.empty()) {
        view_->setImage(QImage());
        view_->resize(0, 0);
        return;
    }
    selectRow(i < project_.count() ? i : i - 1);
    ShowCurrentGifFrame();
}

void TGifPage::SpeedButton22Click()
{
    if (project_.empty())
        return;
    const BusyCursor busy;
    if (!dialogs_.confirm(QStringLiteral("All images will be deleted. Are you sure?")))
        return;
    project_.removeAll();
    syncNames();
    view_->setImage(QImage());
    view_->resize(0, 0);
    syncGlobalSize();
    const QSignalBlocker blockX(offX_);
    const QSignalBlocker blockY(offY_);
    offX_->setValue(0);
    offY_->setValue(0);
    sizeLabel_->setText(QStringLiteral("Size: 0x0"));
}

void TGifPage::SpeedButton3Click()
{
    FrameStore& store = project_.store();
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, std::max(project_.count() - 1, 0));
    for (int i = 0; i < project_.count(); ++i) {
        QCoreApplication::processEvents();
        if (const std::optional<QImage> picture = project_.framePicture(i))
            store.addFrame(*picture, project_.ImportedGifName + u'[' + SixDigitNumber(i + 1) + u']');
        progress.setValue(i);
    }
    store.setEditorIndex(store.count() > 0 ? 0 : -1);
}

void TGifPage::SpeedButton8Click()
{
    const std::optional<QString> path
        = dialogs_.openFile(QStringLiteral("Open GIF"), QString(), {QStringLiteral("GIF files (*.gif)")});
    if (!path)
        return;
    QCoreApplication::processEvents();
    importGif(*path);
}

void TGifPage::importGif(const QString& path)
{
    QString error;
    {
        const BusyCursor busy;
        if (gifOpened)
            gifOpened(path);
        if (QFileInfo::exists(path)) {
            if (showPage)
                showPage();
            const int delayBefore = project_.FrameDelay;
            try {
                error = ImportGifIntoProject(project_, path, [] { QCoreApplication::processEvents(); });
            } catch (const KelvaraError& failure) {
                error = failure.message();
            }
            syncNames();
            if (project_.FrameDelay != delayBefore)
                syncDelayText();
        }
        selectRow(project_.empty() ? -1 : 0);
        ShowCurrentGifFrame();
    }
    if (!error.isEmpty())
        dialogs_.error(error);
}

void TGifPage::saveGif()
{
    if (!GifFrameDelayValid(project_.FrameDelay)) {
        dialogs_.warningYes(GifFrameDelayWarning());
        return;
    }
    syncDelayText();
    SaveFileRequest request;
    request.title = QStringLiteral("Save GIF");
    const QFileInfo imported(project_.ImportedGifPath);
    request.fileName = project_.ImportedGifPath.isEmpty()
                           ? QStringLiteral(".gif")
                           : imported.path() + u'/' + imported.completeBaseName() + QStringLiteral(".gif");
    request.filters = {QStringLiteral("GIF Image (*.gif)")};
    const std::optional<SaveFileAnswer> answer = dialogs_.saveFile(request);
    if (!answer || answer->path.isEmpty())
        return;
    QString path = answer->path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".gif");
    if (QFileInfo::exists(path) && !dialogs_.confirm(ReplaceQuestion(path)))
        return;
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, std::max(project_.count() - 1, 0));
    GifSaveOptions options;
    options.progress = [&progress](int k, int) {
        progress.setValue(k);
        QCoreApplication::processEvents();
    };
    SaveGifProject(project_.saveProject(), loadWorkFrame, path, options);
}

void TGifPage::SplitGIFClick()
{
    if (project_.empty())
        return;
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, project_.count() - 1);
    SaveFileRequest request;
    request.fileName = SplitProposedName(project_.ImportedGifPath);
    request.filters = saveFormatFilters();
    request.filterIndex = splitFilterIndex_;
    QImage firstFrame = project_.framePicture(0).value_or(QImage());
    const std::optional<SaveFileAnswer> answer
        = splitChooser ? splitChooser(request, firstFrame, splitOptions_) : dialogs_.saveFile(request);
    if (!answer || answer->path.isEmpty())
        return;
    splitFilterIndex_ = answer->filterIndex;
    SplitNaming naming = SplitNamingOf(answer->path);
    if (naming.extension.isEmpty())
        naming.extension = QStringLiteral(".jpg");
    for (int i = 0; i < project_.count(); ++i) {
        QCoreApplication::processEvents();
        if (const std::optional<QImage> picture = project_.framePicture(i)) {
            const QString target = naming.target(i + 1);
            if (!QFileInfo::exists(target) || dialogs_.confirm(ReplaceQuestion(target)))
                ImageFile::save(*picture, target, resolution(), splitOptions_);
        }
        progress.setValue(i);
    }
}

void TGifPage::btAddTransitionClick()
{
    const auto* effects = findChild<QListWidget*>(QStringLiteral("ListBox4"));
    const BusyCursor busy;
    ProgressBarGuard bar(progress_, kGifTransitionProgress);
    const auto names = qScopeGuard([this] { syncNames(); });
    // The effect is read at every frame: a change of the list meanwhile counts.
    AddGifTransition(project_, currentIndex(), [effects] { return effects->currentRow(); }, BarProgressReport(bar));
}

void TGifPage::btTransitionDemoClick()
{
    TTransitForm demo(this);
    demo.exec();
}

void TGifPage::btGIFpreviewClick()
{
    if (!previewButton_->isChecked()) {
        stopPreview();
        return;
    }
    if (!GifFrameDelayValid(project_.FrameDelay)) {
        dialogs_.warningYes(GifFrameDelayWarning());
        return;
    }
    startPreview();
}

void TGifPage::stopPreview()
{
    lowerPages_->setCurrentWidget(viewTab_);
    preview_->hide();
    preview_->clear();
}

void TGifPage::startPreview()
{
    lowerPages_->setCurrentWidget(previewTab_);
    syncDelayText();
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, std::max(project_.count() - 1, 0));
    const QSize size = project_.globalSize;
    preview_->clear();
    preview_->setGeometry((previewTab_->width() - size.width()) / 2, 0, size.width(), size.height());
    for (int k = 0; k < project_.count(); ++k) {
        QCoreApplication::processEvents();
        if (const std::optional<QImage> composed = project_.composedFrame(project_.orderedIndex(k)))
            preview_->append(*composed, project_.FrameDelay);
        progress.setValue(k);
    }
    preview_->show();
    preview_->setLoop(true);
    preview_->play();
}

void TGifPage::OffsetChange()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    project_.OffX[size_t(index)] = offX_->value();
    project_.OffY[size_t(index)] = offY_->value();
    ShowCurrentGifFrame();
}

void TGifPage::GlobalSizeChange()
{
    project_.globalSize = QSize(width_->value(), height_->value());
    ShowCurrentGifFrame();
}

void TGifPage::RadioGroup1Click()
{
    project_.backward = backward_->isChecked();
}

void TGifPage::ResizeAllClick()
{
    TfImageSize dialog(this);
    const std::optional<QImage> first = project_.framePicture(0);
    if (project_.empty() || !first)
        return;
    dialog.widthEdit()->setText(QString::number(first->width()));
    dialog.heightEdit()->setText(QString::number(first->height()));
    if (!runImageSize(dialog))
        return;
    const int w = StrToInt(dialog.widthEdit()->text());
    const int h = StrToInt(dialog.heightEdit()->text());
    const bool antialias = dialog.antialiasing()->isChecked();
    // A side below one pixel would leave frames and canvas without pixels.
    if (w < 1 || h < 1)
        return;
    project_.globalSize = QSize(w, h);
    syncGlobalSize();
    ResizeFrameFiles(framePaths(), QSize(w, h), antialias, progress_);
    selectRow(0);
    ShowCurrentGifFrame();
}

void TGifPage::RotateAllClick()
{
    TfRotate dialog(this);
    if (project_.empty() || !runRotate(dialog))
        return;
    RotateFrameFiles(framePaths(), dialog.degrees(), progress_);
    selectRow(0);
    ShowCurrentGifFrame();
}

bool TGifPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == backgroundPanel_ && event->type() == QEvent::MouseButtonDblClick) {
        Panel2DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
