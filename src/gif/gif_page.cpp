// The GIF page's behaviour: what each control does to the project and the
// views. The controls are built in gif_page_layout.cpp, the GIF file commands
// are in gif_page_files.cpp.
#include "gif/gif_page.h"

#include "frames/frame_store.h"
#include "gif/gif_batch_edits.h"
#include "gif/gif_preview.h"
#include "gif/gif_project.h"
#include "gif/gif_save.h"
#include "gif/gif_transition.h"
#include "gif/gif_transition_form.h"
#include "gif/image_series_dialog.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/numbers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/guards.h"
#include "platform/ui/running_job.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

GifAnimatorPage::GifAnimatorPage(GifProject& project, Dialogs& dialogs, QProgressBar* progress, TForm22& series,
                                 QWidget* parent)
    : QWidget(parent), project_(project), dialogs_(dialogs), progress_(progress), series_(series)
{
    setObjectName(QStringLiteral("GifAnimatorPage"));
    // Kept as a member so addImageSeries goes through it instead of calling exec itself; the
    // default counts the series dialog as accepted only when exec returns QDialog::Accepted.
    runSeries = [](TForm22& dialog) { return dialog.exec() == QDialog::Accepted; };
    buildPage();
    // setBackground paints backgroundPanel_ and connectControls hooks up the built controls, so
    // both run after buildPage; setBackground also writes the project's own colour back into it.
    setBackground(project_.background);
    connectControls();
}

void GifAnimatorPage::connectControls()
{
    // The preview button goes through bindClick, so a KelvaraError it throws becomes an error
    // dialog and the list names and size boxes are re-synced afterwards.
    bindClick(previewButton_, &GifAnimatorPage::previewToggled);
    // The view, the size label and the offset boxes follow the current row
    // whatever moved it (mouse, arrow keys, code); a click on the row that is
    // already current shows it again.
    connect(list_, &QListWidget::currentRowChanged, this, [this] {
        // syncNames adds and removes rows, which can move the current row and fire this signal;
        // while syncingNames_ is set the frame is not shown, so it is not drawn once for each row
        // that moves.
        if (!syncingNames_)
            guarded([this] { ShowCurrentGifFrame(); });
    });
    // currentRowChanged does not fire for a click on the row that is already current, so
    // itemClicked covers that case.
    connect(list_, &QListWidget::itemClicked, this, [this] { guarded([this] { ShowCurrentGifFrame(); }); });
    // Pictures dropped on the list join the project as frames; an animated
    // GIF goes on to the main window, which imports it.
    new FileDrop(
        list_->viewport(),
        [](const QString& path) { return ImageFile::canLoad(path) && !path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive); },
        [this](const QStringList& paths, QPoint) { guarded([this, paths] { addPictureFiles(paths); }); });
    // Each spin-box change runs through guarded, which ends in syncGlobalSize; that method blocks
    // these signals, so writing the values back does not re-enter globalSizeEdited.
    for (QSpinBox* spin : {width_, height_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { guarded([this] { globalSizeEdited(); }); });
    for (QSpinBox* spin : {offX_, offY_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { guarded([this] { offsetEdited(); }); });
    // These connections bypass guarded, so they trigger no name or size sync after they run.
    connect(delay_, &QLineEdit::textChanged, this, &GifAnimatorPage::delayEdited);
    connect(picker_, &QToolButton::clicked, this, &GifAnimatorPage::pickerToggled);
    connect(lower_->view(), &GifFrameView::pressed, this, &GifAnimatorPage::pickBackgroundAt);
    connect(backward_, &QRadioButton::toggled, this, &GifAnimatorPage::orderChanged);
    // eventFilter watches backgroundPanel_ for double-clicks, which open the colour dialog.
    backgroundPanel_->installEventFilter(this);
}

void GifAnimatorPage::bindClick(QAbstractButton* button, const Handler& handler)
{
    // The handler is copied into the lambda, so the caller's Handler need not outlive the
    // connection.
    connect(button, &QAbstractButton::clicked, this, [this, handler] { guarded([this, handler] { handler(*this); }); });
}

std::vector<GifAnimatorPage::ControlRow> GifAnimatorPage::controlRows()
{
    const auto frames = [this] { return !project_.empty(); };
    const auto selected = [this] { return !project_.empty() && currentIndex() >= 0; };
    const auto hasNext = [this, selected] { return selected() && currentIndex() < project_.count() - 1; };
    const auto control = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    std::vector<ControlRow> rows = {
        {control("SpeedButton23"), [this] { return project_.store().count() > 0; }},
        {control("SpeedButton3"), frames},
        {control("SplitGIF"), frames},
        {control("btResizeAll"), frames},
        {control("btRotateAll"), frames},
        {control("SpeedButton22"), frames},
        {previewButton_, [this] { return project_.count() >= 2; }},
        {control("SpeedButton24"), [this] { return project_.count() >= 2 && exportToAvi; }},
        {control("SpeedButton15"), selected},
        {control("SpeedButton16"), selected},
        {control("SpeedButton21"), selected},
        {control("SpeedButton17"), [this, selected] { return selected() && currentIndex() > 0; }},
        {control("SpeedButton18"), hasNext},
        {control("btAddTransition"), hasNext},
    };
    return rows;
}

void GifAnimatorPage::guarded(const std::function<void()>& action)
{
    // Only KelvaraError is caught here; any other exception passes through without the syncs
    // below.
    QString error;
    try {
        action();
    } catch (const KelvaraError& failure) {
        error = failure.message();
    }
    // The syncs run after a failure too, before the dialog, so the list and size boxes match
    // whatever part of the action took effect.
    syncNames();
    syncGlobalSize();
    if (!error.isEmpty())
        dialogs_.error(error);
}

// ---- the list and the views -------------------------------------------------

int GifAnimatorPage::currentIndex() const
{
    const int row = list_->currentRow();
    // This gives -1 when there is no current row, when the row is current but not selected, or
    // when the list still has more rows than the project. For example, 5 rows, project at 3
    // frames, row 4 current: -1.
    return row >= 0 && row < project_.count() && list_->item(row)->isSelected() ? row : -1;
}

int GifAnimatorPage::insertionIndex() const
{
    // With no selection, frames are inserted at index 0.
    return std::max(currentIndex(), 0);
}

// A row can only be selected once the names have caught up with the project.
void GifAnimatorPage::selectRow(int row)
{
    syncNames();
    list_->setCurrentRow(row);
}

// Row k reads "Image k": adding appends a name, removing drops the last one.
void GifAnimatorPage::syncNames()
{
    // Dropping the current row moves the current row; the operation that
    // changed the project shows the frame it selects afterwards.
    const QScopedValueRollback syncing(syncingNames_, true);
    if (project_.empty())
        list_->clear();  // at once: ten thousand single removals take a second
    // Names are numbered from 1. With 3 rows and 5 frames, this adds GifFrameName(4) and
    // GifFrameName(5).
    while (list_->count() < project_.count())
        list_->addItem(GifFrameName(list_->count() + 1));
    while (list_->count() > project_.count())
        delete list_->takeItem(list_->count() - 1);
}

void GifAnimatorPage::syncGlobalSize()
{
    // Without the blockers, setValue would fire globalSizeEdited, which writes the half-updated
    // size into the project and redraws.
    const QSignalBlocker blockWidth(width_);
    const QSignalBlocker blockHeight(height_);
    width_->setValue(project_.globalSize.width());
    height_->setValue(project_.globalSize.height());
}

void GifAnimatorPage::syncDelayText()
{
    // Keeps delayEdited from re-parsing the text it just got from the project.
    const QSignalBlocker block(delay_);
    delay_->setText(QString::number(project_.FrameDelay));
}

void GifAnimatorPage::syncOffsets(QPoint offset)
{
    // Blocked so the values shown for a frame are not written back through offsetEdited, possibly
    // onto another frame.
    const QSignalBlocker blockX(offX_);
    const QSignalBlocker blockY(offY_);
    offX_->setValue(offset.x());
    offY_->setValue(offset.y());
}

void GifAnimatorPage::setBackground(const QColor& color)
{
    project_.background = color;
    // The panel shows the colour through its Window palette role.
    QPalette palette = backgroundPanel_->palette();
    palette.setColor(QPalette::Window, color);
    backgroundPanel_->setPalette(palette);
}

void GifAnimatorPage::ShowCurrentGifFrame()
{
    const int index = currentIndex();
    if (project_.empty() || index < 0)
        return;
    // Showing a single frame ends any running preview and unchecks its button.
    previewButton_->setChecked(false);
    lower_->stopPreview();
    syncGlobalSize();
    // The offset boxes always hold the current frame's offsets, also when its
    // file is gone: the next edit must not carry another frame's values over.
    syncOffsets(project_.offset(index));
    const std::optional<QImage> picture = project_.framePicture(index);
    // When the frame's picture cannot be had, the size label and the view keep what they showed
    // before.
    if (!picture)
        return;
    sizeLabel_->setText(QStringLiteral("Size: %1x%2").arg(picture->width()).arg(picture->height()));
    growWindow();
    // When no composed frame exists, a null image is passed to the view.
    lower_->showFrame(project_.composedFrame(index).value_or(QImage()), project_.globalSize);
}

// The main window grows to show the whole frame, and never shrinks.
void GifAnimatorPage::growWindow()
{
    QWidget* top = window();
    if (top == this || !top->screen())
        return;
    // GrownWindowSize gets the current window size, the screen's available size and the project's
    // global size.
    const QSize grown = GrownWindowSize(top->size(), top->screen()->availableSize(), project_.globalSize);
    if (grown != top->size()) {
        top->resize(grown);
        // Let the layout hand the page its new size before the view is centred.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// ---- frames in and out ------------------------------------------------------

void GifAnimatorPage::loadCapturedFrames()
{
    const BusyCursor busy;
    // The bar's range is the number of captured frames, the count that loadCapturedFrames reports
    // against.
    ProgressBarGuard progress(progress_, project_.store().count());
    project_.loadCapturedFrames(BarProgressReport(progress));
}

void GifAnimatorPage::copyToCapturedFrames()
{
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, project_.count());
    project_.copyToCapturedFrames(BarProgressReport(progress));
}

void GifAnimatorPage::addImage()
{
    // The insertion index is taken before the dialog opens; after an insertion the last row is
    // selected.
    const int index = insertionIndex();
    // The busy cursor waits for the choice: over the open dialog it hid the pointer.
    const std::optional<QString> path = dialogs_.openFile(QStringLiteral("Open"), QString(), addImageFilters());
    const BusyCursor busy;
    if (path) {
        project_.insertPicture(index, ImageFile::load(*path));
        selectRow(project_.count() - 1);
    }
    // This also runs when the dialog is cancelled.
    ShowCurrentGifFrame();
}

void GifAnimatorPage::addImageSeries()
{
    const bool accepted = runSeries(series_);
    const QStringList paths = series_.paths();
    // The paths are taken and cleared whatever the outcome, so the next run of the dialog starts
    // empty.
    series_.clearPaths();
    if (!accepted || paths.isEmpty())
        return;
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, int(paths.size()));
    project_.appendPictureFiles(paths, BarProgressReport(progress));
}

void GifAnimatorPage::addPictureFiles(const QStringList& paths)
{
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, int(paths.size()));
    // This is the path for files dropped on the list, which the drop filter has already limited to
    // loadable non-GIF pictures.
    project_.appendPictureFiles(paths, BarProgressReport(progress));
    ShowCurrentGifFrame();
}

void GifAnimatorPage::addEmptyImage()
{
    const BusyCursor busy;
    project_.insertEmptyFrame(insertionIndex());
    ShowCurrentGifFrame();
}

void GifAnimatorPage::removeCurrent()
{
    const int i = currentIndex();
    if (i < 0 || !dialogs_.confirm(QStringLiteral("This image will be deleted. Are you sure?")))
        return;
    project_.removeFrame(i);
    syncNames();
    if (project_.empty()) {
        lower_->blankFrame();
        return;
    }
    // The same index stays selected, or the new last row. For example, removing index 4 of 5
    // frames leaves 4 frames and selects index 3.
    selectRow(std::min(i, project_.count() - 1));
    ShowCurrentGifFrame();
}

void GifAnimatorPage::removeAll()
{
    if (project_.empty())
        return;
    const BusyCursor busy;
    if (!dialogs_.confirm(QStringLiteral("All images will be deleted. Are you sure?")))
        return;
    project_.removeAll();
    // ShowCurrentGifFrame returns early on an empty project, so the view, offsets and label are
    // reset here.
    lower_->blankFrame();
    syncOffsets(QPoint(0, 0));
    sizeLabel_->setText(QStringLiteral("Size: 0x0"));
}

void GifAnimatorPage::moveCurrent(int step)
{
    const int index = currentIndex();
    const int moved = project_.moveFrame(index, step);
    // moveFrame returns the new index; an unchanged index means nothing moved, so nothing is
    // reselected.
    if (moved == index)
        return;
    selectRow(moved);
    ShowCurrentGifFrame();
}

void GifAnimatorPage::copyFrame()
{
    if (currentIndex() < 0 || lower_->view()->image().isNull())
        return;
    // This copies the composed image in the view, not the frame's stored picture.
    QGuiApplication::clipboard()->setImage(lower_->view()->image());
}

void GifAnimatorPage::pasteFrame()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) {
        dialogs_.warningYes(QStringLiteral("Clipboard does not contain graphic objects"));
        return;
    }
    if (project_.empty())
        return;
    const BusyCursor busy;
    // With no selection, the first frame's picture is replaced.
    project_.replacePicture(insertionIndex(), qvariant_cast<QImage>(data->imageData()));
    ShowCurrentGifFrame();
}

void GifAnimatorPage::resizeAll()
{
    batchDone(ResizeAllGifFrames(project_, this, runImageSize, progress_), QStringLiteral("resized"));
}

void GifAnimatorPage::rotateAll()
{
    batchDone(RotateAllGifFrames(project_, this, runRotate, progress_), QStringLiteral("rotated"));
}

void GifAnimatorPage::batchDone(const GifBatchRun& run, const QString& verb)
{
    // Nothing is shown when the batch did not run or the window is closing; a stopped batch
    // reports how far it got before the first frame is shown.
    if (!run.ran || run.closing)
        return;
    if (run.stopped)
        dialogs_.information(QStringLiteral("Stopped: %1 of %2 frames %3.").arg(run.done).arg(run.total).arg(verb));
    showFirstFrame();
}

void GifAnimatorPage::showFirstFrame()
{
    selectRow(0);
    ShowCurrentGifFrame();
}

// ---- background, delay, offsets, size and order ----------------------------

void GifAnimatorPage::chooseBackground()
{
    if (const std::optional<QColor> color = dialogs_.color(project_.background))
        setBackground(*color);
}

void GifAnimatorPage::pickerToggled()
{
    lower_->view()->setCursor(picker_->isChecked() ? pipetteCursor() : QCursor());
}

// With the picker pressed, the clicked pixel of the composed frame becomes
// the background (shown at the next recomposition).
void GifAnimatorPage::pickBackgroundAt(const QPoint& point)
{
    if (!picker_->isChecked())
        return;
    const QImage& image = lower_->view()->image();
    // Clicks outside the image pick nothing, but the picker is still switched off after any click.
    if (image.valid(point))
        setBackground(image.pixelColor(point));
    lower_->view()->unsetCursor();
    picker_->setChecked(false);
}

void GifAnimatorPage::delayEdited(const QString& text)
{
    // Text that StrToIntDef cannot read gives 500.
    project_.FrameDelay = StrToIntDef(text, 500);
}

void GifAnimatorPage::offsetEdited()
{
    const int index = currentIndex();
    // Offsets typed while no frame is selected are ignored.
    if (index < 0)
        return;
    project_.setOffset(index, QPoint(offX_->value(), offY_->value()));
    ShowCurrentGifFrame();
}

void GifAnimatorPage::globalSizeEdited()
{
    project_.globalSize = QSize(width_->value(), height_->value());
    ShowCurrentGifFrame();
}

void GifAnimatorPage::orderChanged()
{
    project_.backward = backward_->isChecked();
}

// ---- the looping preview ----------------------------------------------------

void GifAnimatorPage::previewToggled()
{
    if (!previewButton_->isChecked()) {
        lower_->stopPreview();
        return;
    }
    // An invalid delay only raises the warning; no frames are composed.
    if (!GifFrameDelayValid(project_.FrameDelay)) {
        dialogs_.warningYes(GifFrameDelayWarning());
        return;
    }
    startPreview();
}

void GifAnimatorPage::startPreview()
{
    lower_->startPreview(project_.globalSize);
    // The delay box is refreshed to show the FrameDelay given to every preview frame.
    syncDelayText();
    const BusyCursor busy;
    ProgressBarGuard progress(progress_, project_.count());
    const auto append = [this](const QImage& composed) { lower_->preview()->append(composed, project_.FrameDelay); };
    // Every frame is composed in play order and appended to the preview before playback starts.
    project_.composeInPlayOrder(append, BarProgressReport(progress));
    lower_->playPreview();
}

bool GifAnimatorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == backgroundPanel_ && event->type() == QEvent::MouseButtonDblClick) {
        chooseBackground();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GifAnimatorPage::addTransition()
{
    const auto* effects = findChild<QListWidget*>(QStringLiteral("ListBox4"));
    const RunningJob job(window(), QStringLiteral("Add transition"));
    const BusyCursor busy;
    const int current = currentIndex();
    int added = 0;
    {
        // The inner block ends the bar's guard before any stop handling below.
        ProgressBarGuard bar(progress_, kGifTransitionProgress);
        // The effect is read anew at every step, so a change while it runs counts.
        added = AddGifTransition(project_, current, [effects] { return effects->currentRow(); },
                                 BarProgressReport(bar, job.stopFlag()));
    }
    // A run that finishes keeps its frames.
    if (!job.stopRequested())
        return;
    // A transition cut short is no transition: its frames go again.
    for (int i = 0; i < added; ++i)
        project_.removeFrame(current + 1);
    // While the window closes, the list is not re-synced.
    if (!job.closing())
        syncNames();
}

void GifAnimatorPage::showTransitionDemo()
{
    TTransitForm demo(this);
    // The demo form runs modally and is destroyed when this method returns.
    demo.exec();
}
