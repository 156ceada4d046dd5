/*
 * Runs the capture window: the feed's frameArrived shows each picture and, while handlerInstalled_
 * is set, passes it to FrameHandler, which serves the freeze, capture and save flags in that order
 * and clears each one it serves. Buttons and the interval timer only raise those flags, so every
 * request waits for the next delivered picture. A batch and a recording are each held as a
 * RunningJob whose queued stop request calls back into btStopClick or stopRecordingJob, and
 * resetting the job pointer is the last step of each stop. refreshDevices and connectDevice keep
 * sources_, the device list, connectedDevice_ and request_ in step.
 */
#include "capture/video_capture_form.h"

#include "capture/capture_dialogs.h"
#include "capture/led_indicator.h"
#include "frames/frame_sink.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_view.h"
#include "platform/ui/running_job.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Put in the output file box on the first activation only; later edits by the user are kept.
const QString kDefaultCaptureFile = QStringLiteral("Capture.avi");
constexpr int kDefaultFrameRate = 15;
const QColor kRecordingOff = Qt::red;
// The LED colour while no movie is being recorded; kRecordingOff above is used while one runs.
const QColor kIdleOff = QColor(0, 255, 0);   // lime

} // namespace

TVideoCapForm::TVideoCapForm(FrameSink& frames, const AppSettings& settings, Dialogs& dialogs,
                             const WallClock& clock, QWidget* parent)
    : QDialog(parent), frames_(frames), settings_(settings), dialogs_(dialogs), clock_(clock)
{
    setObjectName(QStringLiteral("VideoCapForm"));
    // The capture date format is derived from the locale's short date format; DateText is later
    // built with it for stamps and file names.
    dateFormat_ = CaptureDateFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // buildWindow must run first: led_, the timers and every control pointer that connectControls
    // and the lines below use are null until it has run.
    buildWindow();
    led_->setOffColor(kIdleOff);
    // Motion JPEG keeps camera movies small and plays everywhere; the user
    // may choose another under "Compression...".
    compressor_.Width = 320;
    compressor_.Height = 240;
    // A KelvaraError leaves compressor_ as it was, so the window still opens.
    try {
        compressor_.SelectCompressor(QStringLiteral("MJPG"));
    } catch (const KelvaraError&) {
        // not built into this FFmpeg: uncompressed, the list's first entry
    }
    // Connected only after buildWindow, so buildBatchGroup's setCurrentIndex does not call
    // ComboBox1Change; TicksPerPeriod keeps its initial 10 until the user picks another interval.
    connectControls();
    // Only the clock runs from the start; the interval timer is started by startBatch.
    clockTimer_->start();
}

TVideoCapForm::~TVideoCapForm() = default;

void TVideoCapForm::closeEvent(QCloseEvent* event)
{
    // The base handler, which accepts the close, runs only when CloseAfterRunningJob returns true.
    if (CloseAfterRunningJob(this, event, dialogs_))
        QDialog::closeEvent(event);
}

// The stop runs from the event loop, never inside the request: the job it
// ends is the one that asked. A job that ended meanwhile stops nothing (a
// later batch or recording is not its own).
std::unique_ptr<RunningJob> TVideoCapForm::startJob(const QString& name, void (TVideoCapForm::*stop)())
{
    // The caller owns the job through the returned pointer; resetting that pointer is what ends
    // it.
    auto job = std::make_unique<RunningJob>(this, name);
    connect(
        job.get(), &RunningJob::stopping, this,
        [this, stop, asking = QPointer<RunningJob>(job.get())] {
            // QPointer turns null when the job object is destroyed, so a stopping signal still
            // queued after batchJob_ or recordingJob_ was reset calls nothing.
            if (asking)
                (this->*stop)();
        },
        Qt::QueuedConnection);
    return job;
}

void TVideoCapForm::stopRecordingJob()
{
    // A recording already ended by a failure or by the Record button needs no second stop.
    if (!capture_.isRecording())
        return;
    // On failure stopRecording has already shown the error, so the status line is changed only for
    // a finished movie.
    if (stopRecording())
        status_->setText(QStringLiteral("Recording stopped; ") + recordingPath_ + QStringLiteral(" is kept"));
}

void TVideoCapForm::countBatchPicture()
{
    // Counts only while a batch job exists; startBatch zeroes the count when it creates the job,
    // and btStopClick reports it.
    if (batchJob_)
        ++batchPictures_;
}

void TVideoCapForm::connectControls()
{
    connect(clockTimer_, &QTimer::timeout, this, &TVideoCapForm::Timer1Timer);
    connect(intervalTimer_, &QTimer::timeout, this, &TVideoCapForm::Timer2Timer);
    // activated fires only on a user choice, not on the setCurrentIndex calls in refreshDevices,
    // so a refresh never reconnects through ComboBox2Change.
    connect(devices_, &QComboBox::activated, this, &TVideoCapForm::ComboBox2Change);
    connect(onOff_, &QPushButton::clicked, this, &TVideoCapForm::btnOnOffClick);
    connect(source_, &QPushButton::clicked, this, &TVideoCapForm::btSourceClick);
    connect(format_, &QPushButton::clicked, this, &TVideoCapForm::btFormatClick);
    connect(display_, &QPushButton::clicked, this, &TVideoCapForm::btDisplayClick);
    connect(compression_, &QPushButton::clicked, this, &TVideoCapForm::btCompressionClick);
    connect(captureButton_, &QPushButton::clicked, this, &TVideoCapForm::btCaptureClick);
    connect(saveButton_, &QPushButton::clicked, this, &TVideoCapForm::btSaveClick);
    connect(freeze_, &QPushButton::clicked, this, &TVideoCapForm::btFreezeClick);
    connect(intervals_, &QComboBox::currentIndexChanged, this, &TVideoCapForm::ComboBox1Change);
    connect(batchCapture_, &QPushButton::clicked, this, &TVideoCapForm::btBatchCaptureClick);
    connect(batchSave_, &QPushButton::clicked, this, &TVideoCapForm::btBatchSaveClick);
    connect(stop_, &QPushButton::clicked, this, &TVideoCapForm::btStopClick);
    connect(record_, &QPushButton::clicked, this, &TVideoCapForm::btRecordClick);
    connect(browse_, &QPushButton::clicked, this, &TVideoCapForm::btBrowseClick);
    connect(&capture_, &LiveCapture::frameArrived, this, [this](const QImage& frame) { frameArrived(frame); });
    connect(&capture_, &LiveCapture::failed, this, &TVideoCapForm::captureFailed);
    connect(&capture_, &LiveCapture::recordingFailed, this, &TVideoCapForm::recordingFailed);
}

void TVideoCapForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Runs on every gain of activation, so each return to the window rereads the devices and the
    // clock.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// The first showing counts as an activation even where the window system
// activates the window late or not at all (offscreen, some tiling desktops).
void TVideoCapForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_)
        FormActivate();
}

void TVideoCapForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The output row is outside the layout and must be placed again on every resize.
    placeOutputRow();
}

// Activation: the first one fills the movie fields with the defaults; every
// one refreshes the device list and the clock.
void TVideoCapForm::FormActivate()
{
    // The defaults are written once, so values typed later survive further activations.
    if (!activated_) {
        activated_ = true;
        outputFile_->setText(kDefaultCaptureFile);
        frameRate_->setValue(kDefaultFrameRate);
    }
    refreshDevices();
    refreshClock();
}

void TVideoCapForm::refreshDevices()
{
    // The connected device's name is read before sources_ is replaced, because its index may no
    // longer fit the new list.
    const QString current = connectedDevice_ >= 0 ? sources_[size_t(connectedDevice_)].name : QString();
    sources_ = AvailableCaptureSources();
    devices_->clear();
    int keep = -1;
    for (const CaptureSource& source : sources_) {
        // Matching is by name; if two sources share a name, keep ends on the last of them.
        if (source.name == current)
            keep = devices_->count();
        devices_->addItem(source.name);
    }
    enableDeviceControls(!sources_.empty());
    if (sources_.empty()) {
        connectedDevice_ = -1;
        // With no sources the feed is closed and every device control is disabled.
        capture_.close();
        status_->setText(QStringLiteral("No video capture device found."));
        return;
    }
    if (keep >= 0) {
        // The device in use is still there: leave its feed alone.
        connectedDevice_ = keep;
        devices_->setCurrentIndex(keep);
        return;
    }
    // When the connected device is gone or none was connected, the first entry is opened with
    // request_ as it stands; only ComboBox2Change resets request_.
    devices_->setCurrentIndex(0);
    connectDevice(0);
}

void TVideoCapForm::enableDeviceControls(bool any)
{
    for (QWidget* control : std::initializer_list<QWidget*>{captureButton_, saveButton_, freeze_, onOff_, batchGroup_,
                                                            movieGroup_})
        control->setEnabled(any);
}

void TVideoCapForm::connectDevice(int index)
{
    // The movie must be ended before the feed is reopened with another device or request.
    if (capture_.isRecording())
        stopRecording();   // another device or format ends the movie, which is kept
    status_->setText(QStringLiteral("Connecting..."));
    // repaint paints the label at once, before open returns, instead of at the next pass of the
    // event loop.
    status_->repaint();
    // Recorded even when open fails; the status then shows errorText.
    connectedDevice_ = index;
    if (capture_.open(sources_[size_t(index)], request_))
        status_->clear();
    else
        status_->setText(capture_.errorText());
    // The view is resized only while the video is shown; btnOnOffClick sizes it when it is shown
    // later.
    if (shown_)
        showVideoSize();
}

void TVideoCapForm::ComboBox2Change(int index)
{
    // Choosing the entry already connected does nothing; another device starts from a default
    // request_, so an input, format or rate chosen for the last device is not carried over.
    if (index >= 0 && index != connectedDevice_) {
        request_ = {};
        connectDevice(index);
    }
}

void TVideoCapForm::refreshClock()
{
    const QDateTime now = clock_.now();
    // DateText and TimeText are refreshed each second and on activation, and name saved files, so
    // two saves within one second get the same name and the second asks before replacing.
    DateText = now.date().toString(dateFormat_);
    TimeText = now.time().toString(CaptureTimeFormat());
    dateLabel_->setText(DateText + QLatin1Char('_') + TimeText);
}

void TVideoCapForm::Timer1Timer() { refreshClock(); }

void TVideoCapForm::showVideoSize()
{
    const QSize size = capture_.frameSize();
    // An invalid size, as when nothing is open, leaves the view and the label unchanged.
    if (!size.isValid())
        return;
    // The view gets the frame size plus its border on both sides, e.g. 640x480 with a 1-pixel
    // frame becomes 642x482.
    view_->setFixedSize(size + QSize(2 * view_->frameWidth(), 2 * view_->frameWidth()));
    videoSize_->setText(QStringLiteral("Video size: %1x%2").arg(size.width()).arg(size.height()));
    videoSize_->show();
}

void TVideoCapForm::btnOnOffClick()
{
    // The caption holds the show or hide state.
    if (onOff_->text() == QLatin1String("Show Video")) {
        shown_ = true;
        showVideoSize();
        onOff_->setText(QStringLiteral("Hide Video"));
    } else {
        shown_ = false;
        // Hiding blanks the view; frameArrived stops updating it because shown_ is false.
        view_->blank();
        onOff_->setText(QStringLiteral("Show Video"));
    }
}

int TVideoCapForm::currentDevice() const { return connectedDevice_; }

void TVideoCapForm::btSourceClick()
{
    const int device = currentDevice();
    // An empty path, from no connected device or a source without a device path, means the dialog
    // cannot be offered.
    const QString path = device >= 0 ? sources_[size_t(device)].devicePath : QString();
    if (path.isEmpty()) {
        dialogs_.information(QStringLiteral("Configure Source dialog not available"));
        return;
    }
    // Only a chosen input reopens the device; cancelling keeps the feed as it was.
    if (const std::optional<int> input = ShowSourceDialog(path, request_.input, dialogs_, this)) {
        request_.input = *input;
        connectDevice(device);
    }
    showVideoSize();
}

void TVideoCapForm::btFormatClick()
{
    const int device = currentDevice();
    const QString path = device >= 0 ? sources_[size_t(device)].devicePath : QString();
    if (path.isEmpty()) {
        dialogs_.information(QStringLiteral("Configure Format dialog not available"));
        return;
    }
    // A returned request replaces request_ whole and reopens the device with it.
    if (const std::optional<CaptureRequest> request = ShowFormatDialog(path, request_, capture_.frameSize(), dialogs_, this)) {
        request_ = *request;
        connectDevice(device);
    }
    showVideoSize();
}

void TVideoCapForm::btDisplayClick()
{
    if (currentDevice() < 0) {
        dialogs_.information(QStringLiteral("Configure Display dialog not available"));
        return;
    }
    ShowDisplayDialog(*view_, this);
    showVideoSize();
}

void TVideoCapForm::btCompressionClick()
{
    const QSize size = capture_.frameSize();
    // Without a valid frame size the dialog is given 320x240, the same size the constructor set on
    // compressor_.
    ShowCompressionDialog(compressor_, size.isValid() ? size : QSize(320, 240), this);
}

// The caption holds the freeze state: any caption but "Freeze" counts as frozen.
bool TVideoCapForm::frozen() const { return freeze_->text() != QLatin1String("Freeze"); }

void TVideoCapForm::btFreezeClick()
{
    if (!frozen()) {
        freeze_->setText(QStringLiteral("UnFreeze"));
        // The picture to hold is taken from the next delivered frame; until then the view keeps
        // the last live picture, since frameArrived stops updating it as soon as the caption
        // changes.
        StoreFrozenPending = true;
        handlerInstalled_ = true;
    } else {
        // Unfreezing keeps frozen_; the view shows live pictures again from the next frame.
        freeze_->setText(QStringLiteral("Freeze"));
    }
}

void TVideoCapForm::btCaptureClick()
{
    CapturePending = true;
    handlerInstalled_ = true;
}

void TVideoCapForm::btSaveClick()
{
    SavePending = true;
    handlerInstalled_ = true;
}

void TVideoCapForm::frameArrived(const QImage& frame)
{
    if (shown_ && !frozen())
        view_->setImage(frame);
    if (handlerInstalled_)
        FrameHandler(frame);
}

void TVideoCapForm::FrameHandler(const QImage& frame)
{
    // Freeze is served first, so a capture raised together with it uses the picture just frozen.
    if (StoreFrozenPending) {
        frozen_ = frame.copy();
        StoreFrozenPending = false;
        if (shown_)
            view_->setImage(frozen_);
    }
    if (CapturePending) {
        CapturePending = false;
        // A copy, so the stamp drawn below changes neither frozen_ nor the delivered frame.
        QImage picture = frozen() ? frozen_.copy() : frame.copy();
        DrawStamp(picture, StampText(DateText, TimeText, addDate_->isChecked(), addTime_->isChecked()));
        try {
            // The frame is named after the date and time of the last clock refresh, as the stamp
            // is.
            frames_.addFrame(picture, DateText + QLatin1Char('_') + TimeText);
            countBatchPicture();
        } catch (const KelvaraError& error) {
            dialogs_.error(error.message());
        }
    }
    if (SavePending) {
        SavePending = false;
        // While frozen the held picture is saved; otherwise the current frame becomes frozen_ so
        // saveToFile has one picture to write.
        if (!frozen())
            frozen_ = frame.copy();
        saveToFile();
    }
}

QString TVideoCapForm::outputDirectory()
{
    QString directory = directory_->text();
    if (directory.isEmpty()) {
        dialogs_.information(QStringLiteral("Choose an output directory."));
        return {};
    }
    // A trailing '/' lets file names be appended directly.
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    // A path that exists as a file is not a directory either; creating it then fails and the error
    // box says so.
    if (!QFileInfo(directory).isDir()) {
        if (!dialogs_.confirm(QStringLiteral("The folder:\r\n") + directory + QStringLiteral("\r\n")
                              + QStringLiteral("does not exist. Do you want the folder to be created?")))
            return {};
        // QDir::mkdir makes only the last level, so a folder whose parent is missing cannot be
        // created.
        if (!QDir().mkdir(directory)) {
            dialogs_.error(directory + QStringLiteral(": the folder could not be created"));
            return {};
        }
    }
    return directory;
}

// In a batch, a save that cannot be made ends the batch before it says why:
// otherwise every period would stack one more box over the Stop button.
void TVideoCapForm::saveToFile()
{
    if (saving_)
        return;   // a question of this save is open; the period's picture is skipped
    // The rollback clears saving_ again on every return path, including after an exception is
    // caught below.
    const QScopedValueRollback guard(saving_, true);
    // Read before btStopClick clears SaveCycleOn, so the error branch below still knows a batch
    // was running.
    const bool batch = SaveCycleOn;
    // The batch is stopped before outputDirectory asks or reports, so only one box is open while
    // the batch is already over.
    if (batch && (directory_->text().isEmpty() || !QFileInfo(directory_->text()).isDir()))
        btStopClick();
    const QString directory = outputDirectory();
    if (directory.isEmpty())
        return;
    // Built from the directory, DateText, '_', TimeText and the extension of the chosen still
    // format; an index of -1, no selection, is taken as the first format.
    const QString name = directory + DateText + QLatin1Char('_') + TimeText
                         + QString::fromLatin1(kStillFormats[size_t(std::max(0, stillFormat_->currentIndex()))].extension);
    // Declining the replacement skips only this picture; a batch goes on.
    if (QFileInfo::exists(name)
        && !dialogs_.confirm(name + QStringLiteral(" already exists.\r\nDo you want to replace it?")))
        return;
    try {
        ImageFile::save(frozen_, name, settings_.resolution);
        countBatchPicture();
    } catch (const KelvaraError& error) {
        if (batch)
            btStopClick();
        dialogs_.error(error.message());
    }
}

void TVideoCapForm::ComboBox1Change(int index)
{
    // An index of -1 or beyond the table, as when the list is cleared, changes nothing.
    if (index < 0 || index >= int(kBatchIntervals.size()))
        return;
    const BatchInterval& interval = kBatchIntervals[size_t(index)];
    // TickCount is kept: if it already reaches the new period, e.g. 7 ticks against a new
    // TicksPerPeriod of 5, the next tick (8) serves the period and starts counting again.
    TicksPerPeriod = interval.ticksPerPeriod;
    progress_->setMaximum(TicksPerPeriod);
    intervalTimer_->setInterval(interval.timerMilliseconds);
}

void TVideoCapForm::startBatch(bool& cycle, bool& pending)
{
    // The timer interval is taken from the list's current entry, clamped to the first one when
    // nothing is selected.
    intervalTimer_->setInterval(kBatchIntervals[size_t(std::max(0, intervals_->currentIndex()))].timerMilliseconds);
    // The first picture is taken from the next frame rather than after a whole period.
    pending = true;
    cycle = true;
    intervalTimer_->start();
    progressPanel_->show();
    // A second batch button pressed while a batch runs turns on its cycle as well but keeps the
    // one job, its name and its count; e.g. Save during a capture batch still reports as captured
    // pictures.
    if (!batchJob_) {
        batchPictures_ = 0;
        batchJob_ = startJob(SaveCycleOn ? QStringLiteral("Batch Save") : QStringLiteral("Batch Capture"),
                             &TVideoCapForm::btStopClick);
        // The job's Stop button is the batch panel's own.
        batchJob_->setStopButton(stop_);
    }
}

void TVideoCapForm::btBatchCaptureClick() { startBatch(CaptureCycleOn, CapturePending); }

// The folder is checked once before the batch starts rather than at every period.
void TVideoCapForm::btBatchSaveClick()
{
    // Asking here lets the user create or choose the folder before any period runs.
    if (!outputDirectory().isEmpty())
        startBatch(SaveCycleOn, SavePending);
}

void TVideoCapForm::Timer2Timer()
{
    ++TickCount;
    // The bar is not given values above its maximum, which can differ from TicksPerPeriod until an
    // interval is chosen.
    if (TickCount <= progress_->maximum())
        progress_->setValue(TickCount);
    // One period is TicksPerPeriod ticks of the timer; e.g. 10 ticks at 1000 ms take a picture
    // every 10 seconds.
    if (TickCount >= TicksPerPeriod) {
        handlerInstalled_ = true;
        // A request that is still pending stays pending, and the flag is raised only for the
        // cycles that are on.
        CapturePending = CapturePending || CaptureCycleOn;
        SavePending = SavePending || SaveCycleOn;
        TickCount = 0;
    }
}

void TVideoCapForm::btStopClick()
{
    // Read before the flags are cleared, to word the status message.
    const bool saving = SaveCycleOn;
    // Single Capture and Save requests that are still pending are dropped too.
    CapturePending = SavePending = CaptureCycleOn = SaveCycleOn = false;
    intervalTimer_->stop();
    progressPanel_->hide();
    TickCount = 0;
    progress_->setValue(0);
    // Without a batch job, as on a second call from saveToFile, only the panel and counters are
    // reset.
    if (!batchJob_)
        return;
    status_->setText(saving ? QStringLiteral("Batch stopped; %1 pictures saved").arg(batchPictures_)
                            : QStringLiteral("Batch stopped; %1 pictures captured").arg(batchPictures_));
    batchJob_.reset();   // last: a close that waited for the batch goes on here
}

void TVideoCapForm::btBrowseClick()
{
    if (const std::optional<QString> folder = dialogs_.folder(QStringLiteral("Output directory:"), directory_->text()))
        directory_->setText(*folder);
}

void TVideoCapForm::btRecordClick()
{
    // The caption holds the recording state.
    if (record_->text() == QLatin1String("Record"))
        startRecording();
    else
        stopRecording();
}

void TVideoCapForm::startRecording()
{
    const QString directory = outputDirectory();
    if (directory.isEmpty())
        return;
    // Asked before the settings are built, so a reopen for the new rate happens before recording
    // starts.
    askForRate(frameRate_->value());
    // The movie goes into the output directory under the name in the output file box.
    recordingPath_ = directory + outputFile_->text();
    const RecordingSettings settings{recordingPath_, frameRate_->value(), audio_->isChecked(),
                                     compressor_.CompressorCode,
                                     compressor_.CompressorSettingsFor(compressor_.CompressorCode)};
    if (!capture_.startRecording(settings)) {
        dialogs_.error(capture_.errorText());
        return;
    }
    // The look and the job change only after the recorder has started.
    setRecordingLook(true);
}

// A camera that runs at the movie's rate needs no pictures left out or
// repeated, so a device is asked for it (it may settle on the nearest rate it
// has; the recorder paces whatever comes). A stand-in keeps its own pace.
void TVideoCapForm::askForRate(int framesPerSecond)
{
    const int device = currentDevice();
    // Nothing is reopened when no device is connected, the source has no device path, or this rate
    // was already requested, so back-to-back movies at one rate keep the feed open.
    if (device < 0 || sources_[size_t(device)].devicePath.isEmpty() || request_.frameRate == framesPerSecond)
        return;
    request_.frameRate = framesPerSecond;
    connectDevice(device);
}

bool TVideoCapForm::stopRecording()
{
    const bool finished = capture_.stopRecording();
    if (!finished)
        dialogs_.error(capture_.errorText());
    // The look is reset even when finishing failed, which also ends the recording job.
    setRecordingLook(false);
    return finished;
}

void TVideoCapForm::setRecordingLook(bool recording)
{
    record_->setText(recording ? QStringLiteral("Stop") : QStringLiteral("Record"));
    led_->setOffColor(recording ? kRecordingOff : kIdleOff);
    led_->setBlinking(recording);
    // The job is made once per recording; further calls with true keep it.
    if (recording && !recordingJob_)
        recordingJob_ = startJob(QStringLiteral("Recording"), &TVideoCapForm::stopRecordingJob);
    if (!recording)
        recordingJob_.reset();   // last: a close that waited for the movie goes on here
}

void TVideoCapForm::captureFailed(const QString& message)
{
    // The status label says it; a box only when a recording was cut short,
    // which the user must not miss.
    status_->setText(message);
    // With connectedDevice_ at -1, the next refreshDevices finds no name to keep and reopens the
    // first entry, and ComboBox2Change reconnects even the same index.
    connectedDevice_ = -1;
    // A Record caption means no movie was running.
    if (record_->text() == QLatin1String("Record"))
        return;
    setRecordingLook(false);
    dialogs_.error(message);
}

void TVideoCapForm::recordingFailed(const QString& message)
{
    // The look is reset first so the recording job has ended before the error box opens.
    setRecordingLook(false);
    dialogs_.error(message);
}
