/*
 * Plays one media file in a fixed-size modal dialog and lets the user copy the frame on screen
 * into a FrameSink. Loading waits for the first show: showEvent queues FormShow, which connects
 * and runs the engine and then starts a half-second timer that copies duration and position onto
 * the seek bar. Each newFrame signal lets SampleGrabberBuffer keep and display the grabbed image,
 * serve a pending capture and, once after loading, fit the dialog to the frame. Moving the bar
 * seeks the engine, and closing or destroying the dialog disconnects the file.
 */
#include "video/wmv_window.h"

#include "frames/frame_sink.h"
#include "platform/ui/click_jump_slider.h"
#include "video/video_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

constexpr int kClientWidth = 342;
constexpr int kClientHeight = 192;
// Engine times count 10,000 units per millisecond, so 5 s is 50,000,000 units and a slider value
// of 5000.
constexpr int kMediaTimePerMillisecond = 10'000;

} // namespace

TwmvForm::TwmvForm(const QString& sourceFile, FrameSink& frames, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), frames_(frames), sourceFile_(sourceFile),
      engine_(this)
{
    setObjectName(QStringLiteral("wmvForm"));
    setWindowTitle(QStringLiteral("wmv"));
    setModal(true);
    resize(kClientWidth, kClientHeight);

    videoWindow_ = new VideoView(this);
    videoWindow_->setObjectName(QStringLiteral("VideoWindow"));
    videoWindow_->setGeometry(11, 13, 320, 125);
    videoWindow_->setBackground(Qt::black);
    seekBar_ = new QSlider(Qt::Horizontal, this);
    SetClickJumps(seekBar_);
    seekBar_->setObjectName(QStringLiteral("DSTrackBar1"));
    seekBar_->resize(262, 33);
    captureButton_ = new QPushButton(QStringLiteral("Capture"), this);
    captureButton_->setObjectName(QStringLiteral("btCapture"));
    captureButton_->setToolTip(QStringLiteral("Captures the current frame"));
    captureButton_->setEnabled(false);
    captureButton_->setAutoDefault(false);
    seekTimer_ = new QTimer(this);
    seekTimer_->setInterval(500);
    placeControls();

    connect(&engine_, &MediaEngine::newFrame, this, &TwmvForm::SampleGrabberBuffer);
    connect(captureButton_, &QPushButton::clicked, this, &TwmvForm::btCaptureClick);
    connect(seekTimer_, &QTimer::timeout, this, &TwmvForm::refreshSeekBar);
    // refreshSeekBar() blocks the bar's signals, so every value change is the user's.
    connect(seekBar_, &QSlider::valueChanged, this, &TwmvForm::seekBarMoved);
}

TwmvForm::~TwmvForm()
{
    engine_.disconnectFile();
}

void TwmvForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (firstShow_)
        QTimer::singleShot(0, this, &TwmvForm::FormShow);
    firstShow_ = false;
}

void TwmvForm::FormShow()
{
    displayName_ = QFileInfo(sourceFile_).fileName();
    setWindowTitle(displayName_ + QStringLiteral("  Loading..."));
    // Lets the "Loading..." title paint before connectFile and run block the event loop.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine_.connectFile(sourceFile_);
    engine_.run();
    setWindowTitle(displayName_);
    // Captions use the base name, so "clip.wmv" gives clip[1], clip[2] and so on.
    displayName_ = QFileInfo(displayName_).completeBaseName();
    resizeOnFirstSample_ = true;
    QApplication::restoreOverrideCursor();
    captureButton_->setEnabled(true);
    seekTimer_->start();
}

void TwmvForm::SampleGrabberBuffer()
{
    const QImage frame = engine_.grab();
    if (frame.isNull())
        return;
    image_ = frame;
    videoWindow_->setPicture(frame);
    if (captureRequested_) {
        captureRequested_ = false;
        addCapture();
    }
    if (resizeOnFirstSample_) {
        resizeOnFirstSample_ = false;
        resizeToFrame(frame.size());
    }
}

// Waiting for the next delivered frame gave nothing once the clip had ended
// (no frame comes) and then took a frame other than the one shown.
void TwmvForm::btCaptureClick()
{
    if (image_.isNull())
        captureRequested_ = true;
    else
        addCapture();
}

void TwmvForm::addCapture()
{
    // The count starts at 0 for each dialog, so the first caption ends in [1].
    ++captureCount_;
    frames_.addFrame(image_.copy(), QStringLiteral("%1[%2]").arg(displayName_).arg(captureCount_));
}

void TwmvForm::resizeToFrame(QSize frame)
{
    int width = this->width();
    QPoint videoOrigin = videoWindow_->pos();
    // A 200-wide frame stays in the current width and is centred at x = (345 - 200) / 2 = 72. A
    // 640-wide frame widens the dialog to 670. The extra 95 in height leaves room for the bar row.
    if (frame.width() < 321)
        videoOrigin.setX((345 - frame.width()) / 2);
    else
        width = frame.width() + 30;
    resize(width, frame.height() + 95);
    videoWindow_->setGeometry(QRect(videoOrigin, frame));
    // The bar is sized from the width the resize above has just set.
    seekBar_->resize(this->width() - 80, seekBar_->height());
    placeControls();
}

void TwmvForm::placeControls()
{
    // Keeps the bar and button 45 px above the bottom edge, at every resize.
    const int y = height() - 45;
    seekBar_->move(11, y);
    captureButton_->setGeometry(width() - 66, y + 4, 58, 25);
}

void TwmvForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void TwmvForm::refreshSeekBar()
{
    // Skipped while the handle is held, so the timer does not pull it away from the user.
    if (seekBar_->isSliderDown())
        return;
    const QSignalBlocker blocker(seekBar_);
    // Clamped because the slider takes an int. Longer than about 24.8 days, the value would
    // overflow.
    seekBar_->setRange(0, int(std::min<int64_t>(engine_.duration() / kMediaTimePerMillisecond, INT32_MAX)));
    seekBar_->setValue(int(std::min<int64_t>(engine_.currentPosition() / kMediaTimePerMillisecond, INT32_MAX)));
}

void TwmvForm::seekBarMoved(int milliseconds)
{
    engine_.setPosition(int64_t(milliseconds) * kMediaTimePerMillisecond);
}

void TwmvForm::closeEvent(QCloseEvent* event)
{
    seekTimer_->stop();
    engine_.disconnectFile();
    image_ = QImage();
    QDialog::closeEvent(event);
}
