/*
 * Dialog that builds the slide list and writes it as an AVI. slides_ holds the data and slideView_
 * the thumbnails, and every edit handler changes both at the same positions. The effect, duration
 * and transition controls edit the current slide; showingSlide_ stops them writing back while a
 * slide's values are being loaded into them. writer_ follows the frame size, pixel format, rate
 * and quality so the compressor list matches them. Write AVI runs WriteSlideShow inside a
 * RunningJob while events keep running, with writing_ disabling the buttons. Every way out goes
 * through done, which waits for a write and then saves the setup.
 */
#include "avi/avi_creator.h"

#include "avi/avi_composition.h"
#include "avi/compressor_dialog.h"
#include "avi/preview_form.h"
#include "avi/slide_show_sinks.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/guards.h"
#include "platform/ui/running_job.h"
#include "platform/ui/thumbnail_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Thrown through the write when its window closes: the write is abandoned.
struct WriteAbandoned {};

// The "Pixel Format" list, in its order.
constexpr AviPixelFormat kPixelFormats[] = {AviPixelFormat::Bits1, AviPixelFormat::Bits4, AviPixelFormat::Bits8,
                                            AviPixelFormat::Bits24, AviPixelFormat::Bits32};

QStringList insertFilters()
{
    return {QStringLiteral("All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.png *.bmp *.wmf *.emf *.ico *.cur *.psd)"),
            QStringLiteral("JPEG files (*.jpg *.jpeg)"), QStringLiteral("GIF files (*.gif)"),
            QStringLiteral("TIFF files (*.tif *.tiff)"), QStringLiteral("PCX files (*.pcx)"),
            QStringLiteral("PNG files (*.png)"), QStringLiteral("BMP files (*.bmp)"),
            QStringLiteral("WMF files (*.wmf)"), QStringLiteral("EMF files (*.emf)"),
            QStringLiteral("ICO files (*.ico)"), QStringLiteral("CUR files (*.cur)"),
            QStringLiteral("PSD files (*.psd)")};
}

// `report` called at most every 50 ms, and for the last step: letting events
// run after each of a thousand pictures repainted the growing list a thousand
// times, and the bar moves as smoothly this way.
ProgressReport AtMostEvery50Ms(ProgressReport report)
{
    if (!report)
        return report;
    // The clock starts invalid, so the first call always passes. Calls at 0, 20 and 60 ms report
    // at 0 and 60. Skipped calls answer true, so a stop is noticed at the next call that gets
    // through. A call with done equal to total always passes.
    return [report = std::move(report), clock = QElapsedTimer()](int64_t done, int64_t total) mutable {
        if (clock.isValid() && !clock.hasExpired(50) && done < total)
            return true;
        clock.start();
        return report(done, total);
    };
}

} // namespace

TfAviCreator::TfAviCreator(Dialogs& dialogs, SettingsStore& store, std::function<SlideDefaults()> defaults,
                           std::function<void(int effect)> examples, QWidget* parent)
    : QDialog(parent)
    , dialogs_(dialogs)
    , store_(store)
    , defaults_(std::move(defaults))
    , examples_(std::move(examples))
{
    setObjectName(QStringLiteral("fAviCreator"));
    buildWindow();
    // Parented to this dialog, so it lives as long as the dialog does.
    previewForm_ = new TPreviewForm(dialogs_, this);
    // The stored frame size and background colour are restored before writer_ takes the size.
    const AviSetup setup = ReadAviSetup(store_);
    frameHeight_->setValue(setup.height);
    frameWidth_->setValue(setup.width);
    setBackground(setup.color);
    // −1 means no slide is current.
    slides_.CurrentSlide = -1;
    writer_.Width = frameWidth_->value();
    writer_.Height = frameHeight_->value();
    // The controls are filled before connectControls, so none of the setValue calls above fire
    // handlers.
    refillCodecs();
    connectControls();
    controlTimer_->start();
    // Called once now so the buttons start in the right state instead of waiting for the first
    // tick.
    ControlTimerTimer();
}

TfAviCreator::~TfAviCreator() = default;

void TfAviCreator::connectControls()
{
    connect(insert_, &QToolButton::clicked, this, &TfAviCreator::btInsertClick);
    connect(remove_, &QToolButton::clicked, this, &TfAviCreator::btRemoveClick);
    connect(removeAll_, &QToolButton::clicked, this, &TfAviCreator::btRemoveAllClick);
    connect(up_, &QToolButton::clicked, this, &TfAviCreator::btUpClick);
    connect(down_, &QToolButton::clicked, this, &TfAviCreator::btDownClick);
    connect(slideView_, &ThumbnailView::userSelected, this, &TfAviCreator::SlideViewClick);
    connect(applyAll_, &QPushButton::clicked, this, &TfAviCreator::btApplyAllClick);
    connect(randomEffects_, &QPushButton::clicked, this, &TfAviCreator::btRandomEffectsClick);
    connect(examplesButton_, &QPushButton::clicked, this, [this] {
        if (examples_)
            examples_(effect_->currentIndex());
    });
    connect(backgroundButton_, &QToolButton::clicked, this, &TfAviCreator::btBackgroundClick);
    connect(fileNameButton_, &QToolButton::clicked, this, &TfAviCreator::btFileNameClick);
    connect(advanced_, &QPushButton::clicked, this, &TfAviCreator::btAdvancedClick);
    connect(preview_, &QPushButton::clicked, this, &TfAviCreator::btPreviewClick);
    connect(writeAvi_, &QPushButton::clicked, this, &TfAviCreator::btWriteAviClick);
    connect(stop_, &QPushButton::clicked, this, &TfAviCreator::btStopClick);
    connect(controlTimer_, &QTimer::timeout, this, &TfAviCreator::ControlTimerTimer);
    // Pictures dropped on the list go in front of the slide under the
    // pointer, or after the last one.
    new FileDrop(slideView_->viewport(), [](const QString& path) { return ImageFile::canLoad(path); },
                 [this](const QStringList& paths, QPoint position) {
                     const int under = slideView_->indexAt(position);
                     // When no slide is under the pointer (−1), the pictures are appended at the
                     // end.
                     insertFiles(under >= 0 ? under : slides_.count(), paths);
                 });

    connect(effect_, &QComboBox::currentIndexChanged, this, [this](int kind) {
        // The caption is redrawn only when the setter returns true; while showingSlide_ is set,
        // nothing is written back to the slide.
        if (!showingSlide_ && slides_.setCurrentEffect(uint32_t(std::max(kind, 0))))
            refreshCaption(slides_.CurrentSlide);
    });
    connect(duration_, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        if (!showingSlide_ && slides_.setCurrentDuration(seconds))
            refreshCaption(slides_.CurrentSlide);
    });
    connect(transition_, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        if (!showingSlide_ && slides_.setCurrentTransition(seconds))
            refreshCaption(slides_.CurrentSlide);
    });
    // Size steps update writer_ at once; the compressor list is refilled only when editing
    // finishes.
    const auto sizeChanged = [this] {
        writer_.Width = frameWidth_->value();
        writer_.Height = frameHeight_->value();
    };
    connect(frameWidth_, &QSpinBox::valueChanged, this, sizeChanged);
    connect(frameHeight_, &QSpinBox::valueChanged, this, sizeChanged);
    connect(pixelFormat_, &QComboBox::currentIndexChanged, this, [this] { refillCodecs(); });
    connect(frameWidth_, &QSpinBox::editingFinished, this, [this] { refillCodecs(); });
    connect(frameHeight_, &QSpinBox::editingFinished, this, [this] { refillCodecs(); });
    connect(fps_, &QComboBox::currentTextChanged, this, [this] { refillCodecs(); });
    connect(codec_, &QComboBox::activated, this, [this] { chooseCodec(); });
    connect(quality_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // A name that is not in the table falls back to 8000, the "High" entry.
        writer_.SetQuality(AviQualityOf(name).value_or(8000));
        refillCodecs();
    });
}

SlideDefaults TfAviCreator::defaultsForNewSlides() const
{
    // Without a callback, a value-initialised SlideDefaults is used.
    return defaults_ ? defaults_() : SlideDefaults{};
}

void TfAviCreator::refreshCaption(int index)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < slides_.count())
        slideView_->setCaption(index, SlideCaption(slides_.at(index)));
}

void TfAviCreator::showSize()
{
    if (!slides_.hasCurrent())
        return;
    const Slide& slide = slides_.at(slides_.CurrentSlide);
    size_->setText(QStringLiteral("Size: %1x%2 pixels").arg(slide.SlideImageWidth).arg(slide.SlideImageHeight));
}

void TfAviCreator::btInsertClick()
{
    const QStringList files = dialogs_.openFiles(QStringLiteral("Open"), QString(), insertFilters());
    if (!files.isEmpty())
        insertFiles(slideView_->selectedIndex(), files);
}

void TfAviCreator::insertFiles(int at, const QStringList& files)
{
    // The busy cursor and the bar are restored when the guards go out of scope, on every exit.
    BusyCursor busy;
    ProgressBarGuard bar(progress_, 100);
    const auto thumbnail = [this](int index, const QImage& picture) {
        slideView_->insertThumbnail(index, picture, SlideCaption(slides_.at(index)));
    };
    SlideInsertion inserted;
    try {
        // Thumbnails are inserted as each slide is added; progress is throttled so the list is not
        // repainted after every picture.
        inserted = InsertSlideFiles(slides_, at, files, defaultsForNewSlides(),
                                    load_, thumbnail, AtMostEvery50Ms(ScaledBarProgressReport(bar)));
    } catch (const KelvaraError& failure) {
        // The message is shown and the method goes on to the count of refused files.
        dialogs_.error(failure.message());
    }
    if (inserted.refused > 0)
        dialogs_.warning(SlidesRefusedMessage(inserted.refused));
}

void TfAviCreator::ImportGifProject(const GifProjectFrames& gif, const ProgressReport& progress)
{
    slideView_->clearThumbnails();
    // The frame size is taken from the GIF before refillCodecs, so the compressor list matches the
    // imported frames.
    frameWidth_->setValue(gif.size.width());
    frameHeight_->setValue(gif.size.height());
    refillCodecs();
    const auto thumbnail = [this](int index, const QImage& picture) {
        slideView_->insertThumbnail(index, picture, SlideCaption(slides_.at(index)));
    };
    SlideInsertion imported;
    try {
        imported = ImportGifFrames(slides_, gif, defaultsForNewSlides(), load_, thumbnail,
                                   AtMostEvery50Ms(progress));
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
    if (imported.refused > 0)
        dialogs_.warning(SlidesRefusedMessage(imported.refused, QStringLiteral("GIF frames")));
}

void TfAviCreator::btRemoveClick()
{
    if (slides_.isEmpty() || !dialogs_.confirm(QStringLiteral("Selected image will be deleted. Are you sure?")))
        return;
    const int selected = slideView_->selectedIndex();
    slideView_->removeThumbnail(selected >= 0 && selected < slides_.count() ? selected : 0);
    slides_.remove(selected);
}

void TfAviCreator::btRemoveAllClick()
{
    if (!dialogs_.confirm(QStringLiteral("All images will be removed. Are you sure?")))
        return;
    slideView_->clearThumbnails();
    slides_.clear();
}

void TfAviCreator::btUpClick()
{
    // With nothing selected, Up starts from slide 0. A negative result means nothing moved, and
    // the view is left as it is.
    const int from = std::max(slideView_->selectedIndex(), 0);
    if (const int to = slides_.move(from, -1); to >= 0) {
        slideView_->moveThumbnail(from, to);
        slideView_->selectIndex(to);
    }
}

void TfAviCreator::btDownClick()
{
    const int selected = slideView_->selectedIndex();
    const int from = selected >= 0 && selected < slides_.count() ? selected : 0;
    // The move returns the new index, and the view mirrors it and keeps the moved slide selected.
    if (const int to = slides_.move(from, +1); to >= 0) {
        slideView_->moveThumbnail(from, to);
        slideView_->selectIndex(to);
    }
}

void TfAviCreator::SlideViewClick(int index)
{
    // Selecting an index with no slide leaves the controls as they are.
    slides_.select(index);
    if (!slides_.hasCurrent())
        return;
    const Slide& slide = slides_.at(slides_.CurrentSlide);
    // Set while the controls are loaded, so their valueChanged handlers do not write the same
    // values back.
    showingSlide_ = true;
    showSize();
    duration_->setValue(slide.SlideDuration);
    transition_->setValue(slide.SlideTransition);
    effect_->setCurrentIndex(int(slide.SlideEffect));
    showingSlide_ = false;
}

void TfAviCreator::btApplyAllClick()
{
    if (slides_.isEmpty())
        return;
    ProgressBarGuard bar(progress_, 100);
    // An effect box with no current index counts as effect 0.
    slides_.applyToAll(uint32_t(std::max(effect_->currentIndex(), 0)), duration_->value(), transition_->value(),
                       ScaledBarProgressReport(bar));
    for (int k = 0; k < slides_.count(); ++k)
        refreshCaption(k);
}

void TfAviCreator::btRandomEffectsClick()
{
    if (slides_.isEmpty())
        return;
    ProgressBarGuard bar(progress_, 100);
    slides_.randomEffects(ScaledBarProgressReport(bar));
    for (int k = 0; k < slides_.count(); ++k)
        refreshCaption(k);
}

QColor TfAviCreator::background() const { return QColor::fromRgb(background_); }

void TfAviCreator::setBackground(QRgb color)
{
    // The alpha byte is forced so the colour is opaque for the swatch and the frames.
    background_ = color | 0xff000000u;
    QPalette palette = backgroundSwatch_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(background_));
    backgroundSwatch_->setPalette(palette);
}

void TfAviCreator::btBackgroundClick()
{
    if (const std::optional<QColor> chosen = dialogs_.color(background()))
        setBackground(chosen->rgb());
}

void TfAviCreator::btFileNameClick()
{
    SaveFileRequest request;
    request.title = QStringLiteral("Save As");
    request.fileName = fileName_->text();
    request.filters = {QStringLiteral("AVI files (*.avi)")};
    std::optional<SaveFileAnswer> answer = dialogs_.saveFile(request);
    if (!answer)
        return;
    // ".avi" is added only when the name has no suffix; a name such as "show.mp4" is kept as it
    // is.
    if (QFileInfo(answer->path).suffix().isEmpty())
        answer->path += QStringLiteral(".avi");
    fileName_->setText(answer->path);
    fileName_->setToolTip(answer->path);
}

// The list holds the compressors that write the frame size, rate, pixel
// format and quality shown, so it is refilled when any of them changes. The
// choice stays on the same compressor while it is listed (its FourCC may
// change with the pixel format, as Ut Video's does); an index would point at
// another compressor in a list of other length.
void TfAviCreator::refillCodecs()
{
    // Entry 0 is treated as "no compressor" (see chooseCodec), so it is not remembered.
    const QString remembered = codec_->currentIndex() > 0 ? codec_->currentText() : QString();
    writer_.SetPixelFormat(kPixelFormats[std::clamp(pixelFormat_->currentIndex(), 0, 4)]);
    writer_.Width = frameWidth_->value();
    writer_.Height = frameHeight_->value();
    try {
        // FrameTime is left unchanged when the text does not parse.
        writer_.FrameTime = FrameTimeOf(FramesPerSecond(fps_->currentText()));
    } catch (const KelvaraError&) {
        // A rate being typed; the list keeps following the last good one.
    }
    writer_.SetQuality(AviQualityOf(quality_->currentText()).value_or(8000));
    // Blocks codec_'s signals while the list is rebuilt and reselected.
    const QSignalBlocker quiet(codec_);
    codec_->clear();
    codec_->addItems(writer_.ListCompressors());
    int index = remembered.isEmpty() ? 0 : codec_->findText(remembered);
    if (index < 0 && !remembered.isEmpty()) {
        // The match ignores the first five characters (the four-character code and the character
        // after it), so "AAAA name" still finds "BBBB name" once the pixel format has changed the
        // code.
        const QString encoder = remembered.mid(5);
        for (int i = 1; i < codec_->count() && index < 0; ++i)
            if (codec_->itemText(i).mid(5) == encoder)
                index = i;
    }
    // When the remembered entry is gone, entry 0 is selected.
    codec_->setCurrentIndex(std::max(index, 0));
    // The selection is passed to writer_ even when it has not changed.
    chooseCodec();
}

void TfAviCreator::chooseCodec()
{
    const int index = codec_->currentIndex();
    try {
        // The first four characters of an entry are passed as the compressor code; an empty string
        // means none.
        writer_.SelectCompressor(index <= 0 ? QString() : codec_->currentText().left(4));
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
}

void TfAviCreator::btAdvancedClick()
{
    // Without a chosen compressor, Advanced does nothing.
    if (codec_->currentIndex() > 0)
        ConfigureCompressor(writer_, this);
}

void TfAviCreator::btPreviewClick()
{
    PreviewShow show;
    // The preview gets its own copy of the slides.
    show.slides = slides_.slides();
    show.width = frameWidth_->value();
    show.height = frameHeight_->value();
    show.background = background_;
    show.stretch = stretch_->isChecked();
    previewForm_->open(show);
}

void TfAviCreator::btWriteAviClick()
{
    // Events run during a write, so a second click can arrive here; this guard turns it away.
    if (writing_)
        return;
    AviCompositionSettings settings;
    settings.Width = frameWidth_->value();
    settings.Height = frameHeight_->value();
    settings.FileName = fileName_->text();
    if (settings.FileName.isEmpty())
        return;
    // A bare name would land wherever the program was started from.
    if (QDir::isRelativePath(settings.FileName)) {
        dialogs_.error(settings.FileName + QStringLiteral(": not an absolute path"));
        return;
    }
    QCoreApplication::processEvents();
    if (QFileInfo::exists(settings.FileName)
        && !dialogs_.confirm(settings.FileName + QStringLiteral(" already exists.\r\nDo you want to replace it?")))
        return;
    settings.Background = background_;
    settings.FpsText = fps_->currentText();
    settings.StretchImages = stretch_->isChecked();
    // Quality is read again, since the write uses writer_ as it is now.
    writer_.SetQuality(AviQualityOf(quality_->currentText()).value_or(8000));

    // Stop ends the movie early and keeps it, finished, with the frames
    // written so far; a close abandons it (the earlier file stays), since
    // nobody would be there to learn the movie came out shorter.
    RunningJob job(this, QStringLiteral("Write AVI"));
    job.setStopButton(stop_);
    // Events run while frames are written, so the list may change under the
    // write: it writes the slides as they were when it started.
    const std::vector<Slide> slides = slides_.slides();
    writing_ = true;
    // Resets writing_ on every exit, including exceptions.
    const auto notWritingAtEnd = qScopeGuard([this] { writing_ = false; });
    // Disables Preview and Write now rather than at the next timer tick.
    ControlTimerTimer();
    BusyCursor busy;
    ProgressBarGuard bar(progress_);
    const ProgressReport barReport = BarProgressReport(bar, job.stopFlag());
    AviCompositionReport report;
    // barReport answers false when the job's stop flag is set. A closing window throws
    // WriteAbandoned out through WriteSlideShow, whose clean-up cancels the sink; the exception is
    // caught below without a message.
    report.progress = [&job, &barReport](int64_t done, int64_t total) {
        const bool goOn = barReport(done, total);
        if (job.closing())
            throw WriteAbandoned{};
        return goOn;
    };
    report.status = [this, &job](const QString& text) {
        // Stop matters only while frames are added; the final file is always finished.
        stop_->setEnabled(text == QLatin1String("... Adding Video Frames") && !job.stopRequested());
        status_->setText(text);
        status_->repaint();
    };
    AviWriterSink sink(writer_, settings.StretchImages);
    try {
        const AviCompositionResult result = WriteSlideShow(slides, settings, sink, report);
        // A stopped write has still produced a finished file, so the user is told how many frames
        // it holds.
        if (result.stopped)
            dialogs_.information(QStringLiteral("Stopped: %1 frames written to %2.").arg(result.frames).arg(settings.FileName));
    } catch (const KelvaraError& failure) {
        stop_->setEnabled(false);
        dialogs_.error(failure.message());
    } catch (const WriteAbandoned&) {
    }
}

void TfAviCreator::btStopClick()
{
    // Stop acts only while a job is running in this window.
    if (RunningJob* job = RunningJob::in(this))
        job->requestStop();
}

void TfAviCreator::ControlTimerTimer()
{
    const int n = slides_.count();
    const int s = slideView_->selectedIndex();
    // Up needs a selection below the first slide; Down needs one above the last.
    up_->setEnabled(n >= 1 && s >= 1);
    down_->setEnabled(n >= 1 && s != -1 && s < n - 1);
    remove_->setEnabled(s >= 0);
    removeAll_->setEnabled(n > 0);
    // Preview and Write need at least two slides and no write in progress.
    preview_->setEnabled(n > 1 && !writing_);
    writeAvi_->setEnabled(n > 1 && !writing_);
}

void TfAviCreator::saveSetup()
{
    // Only the frame size and the background colour are stored.
    WriteAviSetup(store_, {frameWidth_->value(), frameHeight_->value(), background_});
    slideView_->clearThumbnails();
    const int current = slides_.CurrentSlide;
    slides_.clear();
    slides_.CurrentSlide = current;   // kept, and ignored while beyond the list
}

void TfAviCreator::closeEvent(QCloseEvent* event)
{
    // CloseAfterRunningJob decides whether the close goes ahead while a write is running.
    if (CloseAfterRunningJob(this, event, dialogs_))
        QDialog::closeEvent(event);
}

void TfAviCreator::done(int result)
{
    // Every way out (Escape, a button, the window's close) waits for the
    // write: it goes through the close, which asks first.
    if (RunningJob::in(this)) {
        // The close goes through closeEvent, which handles the running write first; the dialog
        // does not end here.
        close();
        return;
    }
    // The preview plays the list that closing empties.
    previewForm_->close();
    // saveSetup empties the slide list, which is why the preview was closed first.
    saveSetup();
    QDialog::done(result);
}
