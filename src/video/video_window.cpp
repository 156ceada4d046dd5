/*
 * Ties the media engine to the video window's controls. Opening a file connects the engine and
 * resets the format list, the ruler and the view; buttons, keys and clicks on the picture drive
 * playback; the ruler, Goto and Step seek and leave the engine paused. Position changes go through
 * RefreshTimeLabel or UpdateMarker into DrawRuler, which hands the ruler a fresh State. Capturing
 * adds the current picture to the frame sink, and a range run feeds RunRange from the engine and
 * either captures each sample or queues it to a RangePictureWriter. letMessagesRun lets events in
 * mid-work, so handlers check rangeRunning or defer through whenIdle.
 */
#include "video/video_window.h"

#include "frames/frame_sink.h"
#include "frames/save_frames.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/media/avi_header.h"
#include "platform/numbers.h"
#include "platform/settings/app_settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guards.h"
#include "video/engine_range_source.h"
#include "video/range_capture.h"
#include "video/range_picture_writer.h"
#include "video/ruler_box.h"
#include "video/video_view.h"
#include "platform/ui/minimum_size.h"
#include "platform/ui/running_job.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

// The designed size: sizeToFrame falls back to it for small frames, and KeepMinimumSize is given
// the width.
constexpr int kDesignedWidth = 695;
constexpr int kDesignedHeight = 470;

// Runs a clean-up when the scope ends, whichever way it ends.
template <typename Cleanup>
class ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ~ScopeExit() { cleanup_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Cleanup cleanup_;
};

void letMessagesRun()
{
    // Pending events, paints and clicks included, run here, so any handler can be entered again
    // while its caller is mid-way.
    QCoreApplication::processEvents();
}

} // namespace

Tform_video::Tform_video(FrameSink& frames, AppSettings& settings, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      frames_(frames), settings_(settings), dialogs_(dialogs), engine_(this)
{
    setObjectName(QStringLiteral("form_video"));
    setWindowTitle(QStringLiteral("Video"));
    buildWindow();
    connectControls();
    resize(kDesignedWidth, kDesignedHeight);
    KeepMinimumSize(*this, kDesignedWidth);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The interval fields count as changed when set here: RateTime is 60 after start-up.
    samplingTime_->setValue(60);
    // The value is assigned as well as set: setValue emits nothing when the field already holds
    // 60, and the setting must hold 60 either way.
    settings_.rateTime = samplingTime_->value();
    // The stored frame interval is clamped to 1..100 before it is shown.
    samplingFrame_->setValue(std::clamp(settings_.rateFrame, 1, 100));
    settings_.rateFrame = samplingFrame_->value();
    // Shows the Time or the Frame fields to match the combo's current entry.
    VFormatComboBoxChange();
}

Tform_video::~Tform_video()
{
    engine_.disconnectFile();
}

PositionFormat Tform_video::positionFormat() const
{
    // Index 1 exists only when Open added the Frame entry.
    return formatCombo_->currentIndex() == 1 ? PositionFormat::Frame : PositionFormat::Time;
}

void Tform_video::connectControls()
{
    connect(&engine_, &MediaEngine::newFrame, this, &Tform_video::onNewFrame);
    connect(&engine_, &MediaEngine::eventNotify, this, &Tform_video::onEngineEvent);
    connect(timer_, &QTimer::timeout, this, &Tform_video::RefreshTimeLabel);
    connect(playButton_, &QToolButton::clicked, this, &Tform_video::Play);
    connect(pauseButton_, &QToolButton::clicked, this, &Tform_video::Pause);
    connect(stopButton_, &QToolButton::clicked, this, &Tform_video::Stop);
    connect(stepBackButton_, &QToolButton::clicked, this, [this] { Step(false); });
    connect(stepForwardButton_, &QToolButton::clicked, this, [this] { Step(true); });
    connect(gotoButton_, &QToolButton::clicked, this, &Tform_video::VGotoButtonClick);
    connect(view_, &VideoView::pressed, this, &Tform_video::VImageEnView1MouseDown);
    // A player's keys: Space plays or pauses, Left and Right step back and on.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_Space), [this] { VImageEnView1MouseDown(); }},
        {QKeySequence(Qt::Key_Left), [this] { stepBackButton_->click(); }},
        {QKeySequence(Qt::Key_Right), [this] { stepForwardButton_->click(); }},
    };
    // Each shortcut is parented to the window, which owns and deletes it.
    for (const auto& [sequence, action] : keys)
        connect(new QShortcut(sequence, this), &QShortcut::activated, this, action);
    connect(ruler_, &RulerBox::pressedAt, this, &Tform_video::VPaintBox1MouseDown);
    connect(ruler_, &RulerBox::movedTo, this, &Tform_video::VPaintBox1MouseMove);
    // A release anywhere ends a ruler drag.
    connect(ruler_, &RulerBox::released, this, [this] { dragging_ = false; });
    connect(formatCombo_, &QComboBox::currentIndexChanged, this, &Tform_video::VFormatComboBoxChange);
    connect(zoomBar_, &QSlider::valueChanged, this, &Tform_video::VTrackBar2Change);
    connect(zoomFitButton_, &QToolButton::clicked, this, &Tform_video::VZoomFitButtonClick);
    connect(actualSizeButton_, &QToolButton::clicked, this, &Tform_video::VActualSizeButtonClick);
    // A move of any of the four bars rebuilds the whole adjustment from all four values.
    for (QSlider* bar : {redBar_, greenBar_, blueBar_, contrastBar_})
        connect(bar, &QSlider::valueChanged, this, &Tform_video::applyAdjustment);
    // Luminosity has no value of its own in the adjustment: it moves the three colour bars, and
    // each of them calls applyAdjustment.
    connect(luminosityBar_, &QSlider::valueChanged, this, &Tform_video::VTrackBar6Change);
    connect(defaultButton_, &QPushButton::clicked, this, &Tform_video::VbtnDefaultClick);
    connect(captureButton_, &QPushButton::clicked, this, &Tform_video::VbtCaptureClick);
    connect(captureRangeButton_, &QPushButton::clicked, this, [this] { captureRange(false); });
    connect(rangeSaveButton_, &QPushButton::clicked, this, [this] { captureRange(true); });
    // The interval fields write through to the settings on every change.
    connect(samplingTime_, &QDoubleSpinBox::valueChanged, this, [this](double value) { settings_.rateTime = value; });
    connect(samplingFrame_, &QSpinBox::valueChanged, this, [this](int value) { settings_.rateFrame = value; });
}

// ---- opening and playback -------------------------------------------------

void Tform_video::Open()
{
    // A call without a pending request does nothing; the flag is cleared once the open below has
    // run.
    if (!openRequested_)
        return;
    if (rangeRunning()) {
        // Stops the run and opens once it has ended, on whatever file sourceFile_ names by then.
        whenIdle([this] { Open(); });
        return;
    }
    if (engine_.connected())
        engine_.disconnectFile();
    // The frame count and the "Frame" entry belong to the file just opened:
    // a file that is not an AVI gets none (a stale count would misnumber frames).
    frameCount_ = IsAviFile(sourceFile_) ? AviVideoFrameCount(sourceFile_) : 0;
    // A Frame entry left from the previous file is removed before the choice is made afresh, and
    // index 0 is selected, so each file starts in Time format.
    if (formatCombo_->count() == 2)
        formatCombo_->removeItem(1);
    formatCombo_->setCurrentIndex(0);
    if (FrameFormatOffered(frameCount_))
        formatCombo_->addItem(QStringLiteral("Frame"));

    displayName_ = QFileInfo(sourceFile_).fileName();
    // The last file's picture must not stay on view, or be captured, under this one's name.
    view_->setPicture(QImage());
    setWindowTitle(displayName_ + QStringLiteral("  Loading..."));
    // Lets the cleared view and the "Loading..." title paint before a slow open.
    letMessagesRun();
    {
        const BusyCursor busy;
        engine_.disconnectFile();
        // Play connects the engine through Prepare, which reads the duration and the duration
        // text.
        Play();
        // A zero duration becomes 1, the same floor DrawRuler keeps.
        if (duration_ == 0)
            duration_ = 1;
        markerPosition_ = 0;
        opened_ = true;
        DrawRuler();
        openRequested_ = false;
        // The next frame shown resizes the window to fit it.
        sizeToFirstFrame_ = true;
        VFormatComboBoxChange();
    }
    // A file nothing can decode says so, in a box and in the title, and
    // offers nothing to capture.
    const QString error = engine_.errorText();
    // An empty error text enables the three capture buttons; any text disables them.
    setCaptureEnabled(error.isEmpty());
    if (!error.isEmpty()) {
        setWindowTitle(displayName_ + QStringLiteral(" (could not be opened)"));
        dialogs_.error(error);
    }
    letMessagesRun();
}

bool Tform_video::rangeRunning() const
{
    return RunningJob::in(this) != nullptr;
}

void Tform_video::whenIdle(std::function<void()> action)
{
    // Only one deferred action is held: a second request before the run ends replaces the first.
    RunningJob* job = RunningJob::in(this);
    if (!job) {
        action();
        return;
    }
    afterRun_ = std::move(action);
    // captureRange runs afterRun_ once the job's scope has closed.
    job->requestStop();
}

void Tform_video::closeEvent(QCloseEvent* event)
{
    // The base handler, which accepts the close, runs only when CloseAfterRunningJob returns true.
    if (CloseAfterRunningJob(this, event, dialogs_))
        QWidget::closeEvent(event);
}

void Tform_video::setCaptureEnabled(bool enabled)
{
    for (QPushButton* button : {captureButton_, captureRangeButton_, rangeSaveButton_})
        button->setEnabled(enabled);
}

void Tform_video::Prepare()
{
    // Does nothing once connected or without a file, so Play can call it every time.
    if (engine_.connected() || sourceFile_.isEmpty())
        return;
    engine_.connectFile(sourceFile_);
    RefreshTimeLabel();
    duration_ = engine_.duration();
    // Cached for the time label, which repeats it on every refresh.
    durationText_ = HmsText(duration_);
}

void Tform_video::setButtons(bool play, bool pause, bool stop)
{
    playButton_->setEnabled(play);
    pauseButton_->setEnabled(pause);
    stopButton_->setEnabled(stop);
}

void Tform_video::Play()
{
    // Play leaves Pause and Stop enabled, Pause leaves Play and Stop, and Stop leaves only Play.
    setButtons(false, true, true);
    Prepare();
    engine_.run();
}

void Tform_video::Pause()
{
    setButtons(true, false, true);
    engine_.pause();
}

void Tform_video::Stop()
{
    setButtons(true, false, false);
    engine_.stop();
    // Stop also rewinds, so the next Play starts from the beginning.
    engine_.setPosition(0);
}

// Goto, Step and the range run leave the engine paused without touching the buttons.
void Tform_video::runThenPause()
{
    if (!engine_.connected())
        Prepare();
    // Running and then pausing leaves the engine paused whatever state it was in, with the play
    // buttons left as they were.
    engine_.run();
    engine_.pause();
}

void Tform_video::VImageEnView1MouseDown()
{
    if (!engine_.connected())
        return;
    // Toggles: a running engine pauses, and any other state plays.
    engine_.state() == MediaEngine::Running ? Pause() : Play();
}

void Tform_video::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Leaving the window pauses playback, except for the activation change sizeToFrame causes
    // while changingFlags_ is set.
    if (event->type() == QEvent::ActivationChange && !changingFlags_ && !isActiveWindow() && engine_.connected()
        && engine_.state() == MediaEngine::Running)
        Pause();
}

void Tform_video::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The ruler's layout depends on its width, so every resize hands it its state again.
    DrawRuler();
}

void Tform_video::onEngineEvent()
{
    if (!engine_.connected())
        return;
    // Drains every queued engine event; reaching the end of the media stops and rewinds.
    while (const std::optional<int> code = engine_.nextEvent())
        if (*code == MediaEngine::kEndOfMedia)
            Stop();
}

void Tform_video::onNewFrame()
{
    // Frames are shown from here only while playing; seeks made while paused show their frame
    // through ShowCurrentFrame themselves.
    if (!engine_.connected() || engine_.state() != MediaEngine::Running)
        return;
    RefreshTimeLabel();
    ShowCurrentFrame();
}

void Tform_video::ShowCurrentFrame()
{
    const QImage picture = engine_.grab();
    // A failed grab keeps the previous picture, and the title then gives that picture's size.
    if (!picture.isNull())
        view_->setPicture(picture);
    const QSize size = view_->picture().size();
    setWindowTitle(QStringLiteral("%1 [%2x%3]").arg(displayName_).arg(size.width()).arg(size.height()));
    // Only the first real picture after an open resizes the window.
    if (sizeToFirstFrame_ && !picture.isNull())
        sizeToFrame(size);
    letMessagesRun();
}

void Tform_video::sizeToFrame(QSize frame)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->geometry().size() : QSize(1920, 1080);
    int newWidth = width();
    int newHeight = height();
    // A side grows when the frame overflows the view by more than 10 pixels and still fits the
    // desktop with the window's surroundings: an 800-wide frame in a 500-wide view on a 1920-wide
    // desktop gives a width of 985.
    if (frame.width() > view_->width() - 10 && frame.width() + 160 < desktop.width())
        newWidth = frame.width() + 185;
    if (frame.height() > view_->height() - 10 && frame.height() + 105 < desktop.height())
        newHeight = frame.height() + 110;
    // Frames narrower than 523 or lower than 367 pixels put that side back to the designed size,
    // whatever was chosen above.
    if (frame.width() < 523)
        newWidth = kDesignedWidth;
    if (frame.height() < 367)
        newHeight = kDesignedHeight;
    resize(newWidth, newHeight);
    // Changing the flags re-creates the native window; the activation change
    // that comes with it is not the user leaving the window.
    const bool visible = isVisible();
    changingFlags_ = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Setting a window flag hides a shown window, so it is shown again.
    if (visible)
        show();
    letMessagesRun();
    changingFlags_ = false;
    sizeToFirstFrame_ = false;
}

void Tform_video::RefreshTimeLabel()
{
    if (!opened_)
        return;
    // Frame format shows the frame at the position over the header's frame count, e.g. "120 /
    // 3000".
    const int64_t position = engine_.currentPosition();
    if (positionFormat() == PositionFormat::Time)
        timeLabel_->setText(HmsText(position) + QStringLiteral(" / ") + durationText_);
    else
        timeLabel_->setText(QStringLiteral("%1 / %2")
                                .arg(MediaTimeToFrame(position, engine_.frameRate()))
                                .arg(frameCount_));
    // The marker follows each refresh, so playback moves it along the ruler.
    markerPosition_ = position;
    UpdateMarker();
}

void Tform_video::UpdateMarker()
{
    if (opened_)
        DrawRuler();
}

void Tform_video::DrawRuler()
{
    // Keeps the duration at least 1 in the state the ruler gets.
    if (duration_ == 0)
        duration_ = 1;
    ruler_->setState({opened_, duration_, positionFormat(), frameCount_, markerPosition_});
}

void Tform_video::SeekToMarker()
{
    // The ruler moves even when no engine is connected; only the seek needs one.
    UpdateMarker();
    if (!engine_.connected())
        return;
    engine_.setPosition(markerPosition_);
    ShowCurrentFrame();
    RefreshTimeLabel();
}

void Tform_video::VPaintBox1MouseDown(QPoint point)
{
    // Points that RulerAcceptsPoint rejects neither seek nor start a drag.
    if (!RulerAcceptsPoint(point.x(), point.y(), ruler_->width()))
        return;
    markerPosition_ = RulerPosition(point.x(), ruler_->width(), duration_);
    SeekToMarker();
    dragging_ = true;
}

void Tform_video::VPaintBox1MouseMove(QPoint point)
{
    if (!dragging_)
        return;
    // Leaving the accepted area ends the drag, and coming back does not resume it until a new
    // press.
    if (!RulerAcceptsPoint(point.x(), point.y(), ruler_->width())) {
        dragging_ = false;
        return;
    }
    markerPosition_ = RulerPosition(point.x(), ruler_->width(), duration_);
    SeekToMarker();
}

void Tform_video::VGotoButtonClick()
{
    // Connects the engine if needed and leaves it paused before the fields are read.
    runThenPause();
    if (!engine_.connected())
        return;
    // Unreadable fields count as 0 for time and 1 for the frame; 0:01:30 gives 900,000,000 units.
    const int64_t target = positionFormat() == PositionFormat::Time
        ? HmsToMediaTime(StrToIntDef(gotoHours_->text(), 0), StrToIntDef(gotoMinutes_->text(), 0),
                         StrToIntDef(gotoSeconds_->text(), 0))
        : FrameToMediaTime(StrToIntDef(gotoFrame_->text(), 1), engine_.frameRate());
    // A target equal to the duration is accepted; only a target beyond it is refused.
    if (target > duration_) {
        dialogs_.warning(QStringLiteral("Out of range.\r\nDefine time correctly."));
        return;
    }
    markerPosition_ = target;
    SeekToMarker();
}

void Tform_video::Step(bool forward)
{
    runThenPause();
    if (engine_.connected()) {
        // The step is the Time field's seconds, or the Frame field's frame count converted by the
        // stream's rate.
        const int64_t delta = positionFormat() == PositionFormat::Time
            ? SecondsToMediaTime(stepTime_->value())
            : FrameToMediaTime(stepFrame_->value(), engine_.frameRate());
        const int64_t current = engine_.currentPosition();
        const int64_t target = forward ? current + delta : current - delta;
        // A step that would pass the end or go before 0 is ignored rather than clamped.
        if (forward ? target <= duration_ : target >= 0) {
            engine_.setPosition(target);
            // The marker takes the position the engine reached, not the target.
            markerPosition_ = engine_.currentPosition();
            UpdateMarker();
            ShowCurrentFrame();
            RefreshTimeLabel();
        }
    }
    // Events run even when nothing moved.
    letMessagesRun();
}

void Tform_video::VFormatComboBoxChange()
{
    // The label and the ruler speak the new unit at once, not at the next
    // position change.
    RefreshTimeLabel();
    const int index = formatCombo_->currentIndex();
    // Index -1 (an empty combo) changes no visibility.
    if (index != 0 && index != 1)
        return;
    const bool time = index == 0;
    // Time's hours, minutes and seconds fields are shown and hidden through their parent widgets.
    for (QWidget* widget : {static_cast<QWidget*>(stepTime_), gotoHours_->parentWidget(),
                            inTime_[0]->parentWidget(), outTime_[0]->parentWidget(),
                            static_cast<QWidget*>(samplingTime_)})
        widget->setVisible(time);
    for (QWidget* widget : {static_cast<QWidget*>(stepFrame_), static_cast<QWidget*>(gotoFrame_),
                            static_cast<QWidget*>(inFrame_), static_cast<QWidget*>(outFrame_),
                            static_cast<QWidget*>(samplingFrame_)})
        widget->setVisible(!time);
}

// ---- zoom and display -----------------------------------------------------

void Tform_video::VTrackBar2Change(int value)
{
    // The slider's value is the zoom in percent.
    view_->setZoom(value);
    zoomLabel_->setText(QStringLiteral("Zoom: %1%").arg(value));
}

void Tform_video::VZoomFitButtonClick()
{
    view_->setZoom(view_->fitZoom());
    // Setting the slider emits valueChanged when the value changes, and VTrackBar2Change then
    // zooms the view to the slider's whole value; the label reads the slider back.
    zoomBar_->setValue(int(view_->zoom()));
    zoomLabel_->setText(QStringLiteral("Zoom: %1%").arg(zoomBar_->value()));
}

void Tform_video::VActualSizeButtonClick()
{
    view_->setZoom(100);
    zoomBar_->setValue(100);
    zoomLabel_->setText(QStringLiteral("Zoom: 100%"));
}

void Tform_video::applyAdjustment()
{
    view_->setAdjustment({redBar_->value(), greenBar_->value(), blueBar_->value(), contrastBar_->value()});
}

void Tform_video::VTrackBar6Change(int value)
{
    // Each bar that changes calls applyAdjustment on its own.
    for (QSlider* bar : {redBar_, greenBar_, blueBar_})
        bar->setValue(value);
}

void Tform_video::VbtnDefaultClick()
{
    // Luminosity is zeroed after the colour bars, which sets them to 0 once more; the zoom then
    // returns to 100%.
    for (QSlider* bar : {redBar_, greenBar_, blueBar_, luminosityBar_, contrastBar_})
        bar->setValue(0);
    VActualSizeButtonClick();
}

// ---- capture --------------------------------------------------------------

QString Tform_video::positionText(int64_t position) const
{
    // The stamp form follows settings_.timeStamp in Time format; Frame format ignores it.
    return PositionText(positionFormat(), position, engine_.frameRate(), settings_.timeStamp);
}

void Tform_video::VbtCaptureClick()
{
    try {
        // Errors from adding the frame are shown in a box rather than passed on.
        captureOneFrame(QFileInfo(sourceFile_).fileName());
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}

void Tform_video::captureOneFrame(const QString& name)
{
    // A running engine is paused for the grab and resumed at the end.
    const bool resume = engine_.state() == MediaEngine::Running;
    if (resume)
        Pause();
    // At this point, including right after the pause above, an engine that is not running gets a
    // Play and a Pause before the grab.
    if (engine_.state() != MediaEngine::Running) {
        Play();
        Pause();
    }
    // The view shows what the engine holds now, so picture and caption agree.
    const QImage current = engine_.grab();
    // A failed grab keeps the picture on view, which is then captured with the engine's current
    // position.
    if (!current.isNull())
        view_->setPicture(current);
    if (!view_->picture().isNull())
        frames_.addFrame(view_->picture(), name + positionText(engine_.currentPosition()));
    letMessagesRun();
    if (resume)
        Play();
}

namespace {

// The typed name keeps its own extension when it is a picture one (in the
// case typed); otherwise the whole name is the base and the chosen format
// gives the extension (the proposed "movie_avi" has none).
SaveTarget rangeSaveTarget(const SaveFileAnswer& answer)
{
    // "out.png" keeps ".png" when ImageFile can save it. "movie_avi" has no extension, and
    // "clip.v2" becomes the whole base; each of these takes the extension namingFor gives for the
    // chosen filter entry.
    SaveTarget target = SplitSavePath(answer.path);
    if (target.extension.isEmpty() || !ImageFile::canSave(target.extension)) {
        target.baseName += target.extension;
        target.extension = namingFor(answer.path, QString(), answer.filterIndex).extension;
    }
    return target;
}

} // namespace

// An open asked for during the run waits for its end: the run's samples,
// captions and format all belong to the file it started on.
void Tform_video::captureRange(bool saveMode)
{
    // A second start, reached through events run mid-way, is ignored.
    if (rangeRunning())
        return;
    {
        // Stop and Escape end the run before its next sample; closing the
        // window asks first and waits for it.
        RunningJob job(this, saveMode ? QStringLiteral("Save range") : QStringLiteral("Capture range"));
        job.setStopButton(abortButton_);
        // The names and captions of a run keep the format it started in.
        formatCombo_->setEnabled(false);
        // Re-enables the combo on every way out of the scope, early returns and exceptions
        // included.
        const ScopeExit finish([this] { formatCombo_->setEnabled(true); });
        runRange(job, saveMode, sourceFile_);
    }
    // The deferred action runs after the job is gone, so a deferred Open sees no range running;
    // exchange clears afterRun_ before calling it.
    if (afterRun_)
        std::exchange(afterRun_, {})();
}

void Tform_video::runRange(RunningJob& job, bool saveMode, const QString& sourceFile)
{
    // Connects and pauses first; without an engine there is nothing to sample, and no box is
    // shown.
    runThenPause();
    if (!engine_.connected())
        return;
    const QString sourceName = QFileInfo(sourceFile).fileName();

    // Empty or unreadable fields count as 0 in Time and as 1 for frame points.
    const RangeRequest request = positionFormat() == PositionFormat::Time
        ? TimeRange(StrToIntDef(inTime_[0]->text(), 0), StrToIntDef(inTime_[1]->text(), 0),
                    StrToIntDef(inTime_[2]->text(), 0), StrToIntDef(outTime_[0]->text(), 0),
                    StrToIntDef(outTime_[1]->text(), 0), StrToIntDef(outTime_[2]->text(), 0),
                    samplingTime_->value())
        : FrameRange(StrToIntDef(inFrame_->text(), 1), StrToIntDef(outFrame_->text(), 1), samplingFrame_->value(),
                     engine_.frameRate(), frameCount_);
    // Invalid ranges, and ranges RangeProblem rejects, are refused before the gauge or the save
    // dialog appears.
    if (!RangeIsValid(request, duration_)) {
        dialogs_.warning(QStringLiteral("Define position correctly please."));
        return;
    }
    if (const QString problem = RangeProblem(request, positionFormat()); !problem.isEmpty()) {
        dialogs_.warning(sourceName + QStringLiteral(": ") + problem);
        return;
    }

    const BusyCursor busy;
    // Declared before the gauge guard, so it runs after the guard is destroyed: the bar is filled,
    // emptied and hidden on every way out.
    const ScopeExit hideGauge([this] {
        gauge_->setValue(gauge_->maximum());
        gauge_->setValue(0);
        gauge_->hide();
    });
    // The bar takes an int maximum, so counts past INT32_MAX are capped.
    ProgressBarGuard gauge(gauge_, int(std::min<int64_t>(RangeSampleCount(request), INT32_MAX)));
    gauge_->show();
    Pause();

    SaveTarget target;
    if (saveMode) {
        SaveFileRequest dialog;
        dialog.title = QStringLiteral("Save");
        dialog.fileName = ProposedSaveName(sourceFile);
        dialog.filters = saveFormatFilters();
        dialog.filterIndex = settings_.filterIndex;
        const std::optional<SaveFileAnswer> answer
            = saveChooser ? saveChooser(dialog, engine_.grab(), saveOptions_) : dialogs_.saveFile(dialog);
        if (!answer)
            return;
        settings_.filterIndex = answer->filterIndex;
        target = rangeSaveTarget(*answer);
    }

    EngineRangeSource source(engine_);
    // Pictures are written with the resolution setting and the window's save options.
    RangePictureWriter writer(settings_.resolution, saveOptions_);
    RangeHooks hooks;
    // Progress drives the gauge and reads the job's stop flag.
    hooks.progress = BarProgressReport(gauge, job.stopFlag());
    hooks.takeSample = [&](const QImage& picture, int64_t position) {
        // Each sample moves the marker and the view to the position the engine reached.
        markerPosition_ = position;
        UpdateMarker();
        ShowCurrentFrame();
        RefreshTimeLabel();
        // A refused write ends the run as Failed; the cause comes out of writer.finish() below.
        if (saveMode)
            return writer.write(picture, SavedFramePath(target, positionFormat(), positionText(position)))
                ? SampleResult::Continue
                : SampleResult::Failed;
        try {
            // Capture mode grabs again through captureOneFrame and names the frame after the file
            // the run started on.
            captureOneFrame(sourceName);
        } catch (const KelvaraError&) {
            return SampleResult::Failed;
        }
        return SampleResult::Continue;
    };
    const RangeRun run = RunRange(request, source, hooks);
    // A file that cannot be written says why; the run ended at the next sample.
    switch (writer.finish()) {
    case RangePictureWriter::Outcome::Failed:
        dialogs_.error(writer.failure());
        return;
    case RangePictureWriter::Outcome::LowSpace:
        dialogs_.warning(QStringLiteral("Not enough free disk space.\r\nProcess is stopped."));
        return;
    case RangePictureWriter::Outcome::Written:
        break;
    }
    const QString verb = saveMode ? QStringLiteral("written") : QStringLiteral("captured");
    // A video shorter than its header states lists the samples it could not reach.
    if (run.end == RangeEnd::VideoEnded)
        dialogs_.warning(sourceName + QStringLiteral(": ")
                         + VideoEndedText(request, run, positionFormat(), engine_.frameRate(), verb));
    // A close waiting for the run wants no report; otherwise the user learns
    // that what was taken stays.
    if (run.end == RangeEnd::Aborted && !job.closing())
        dialogs_.information(StoppedRangeText(sourceName, run.samplesTaken, RangeSampleCount(request), saveMode));
}
