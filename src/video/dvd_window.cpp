/*
 * Gives the DVD window its behaviour: buttons, zoom, mouse and keys are routed to a DvdPlayer, its
 * new pictures are put in the view, and its failures are shown through Dialogs. Timer1Timer
 * recomputes which buttons are enabled from the player's connection and state; it runs every timer
 * tick, when the player ends, and after each action that changes state. Captures go to the
 * FrameSink under a running count. KelvaraError thrown by the player or the sink is caught here
 * and shown as a message box.
 */
#include "video/dvd_window.h"

#include "frames/frame_sink.h"
#include "platform/error.h"
#include "platform/ui/dialogs.h"
#include "video/dvd_view.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

QStringList DvdOpenFilters()
{
    return {QStringLiteral("VIDEO_TS.IFO (VIDEO_TS.IFO video_ts.ifo)"), QStringLiteral("IFO Files (*.IFO *.ifo)"),
            QStringLiteral("Disc images (*.iso *.ISO)")};
}

TfDVD::TfDVD(FrameSink& frames, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), frames_(frames), dialogs_(dialogs)
{
    buildWindow();
    connectControls();
    // Run once before the timer starts so the buttons are right from the first show; with no disc
    // open, Capture, Menu, Play, Pause and Stop are all disabled.
    Timer1Timer();
    timer_->start();
}

TfDVD::~TfDVD() = default;

void TfDVD::connectControls()
{
    connect(openButton_, &QPushButton::clicked, this, &TfDVD::btOpenClick);
    connect(playButton_, &QPushButton::clicked, this, &TfDVD::btPlayClick);
    connect(pauseButton_, &QPushButton::clicked, this, &TfDVD::btPauseClick);
    connect(stopButton_, &QPushButton::clicked, this, &TfDVD::btStopClick);
    connect(menuButton_, &QPushButton::clicked, this, &TfDVD::btMenuClick);
    connect(captureButton_, &QPushButton::clicked, this, &TfDVD::btCaptureClick);
    connect(zoomBar_, &QSlider::valueChanged, this, &TfDVD::TrackBar1Change);
    connect(actualSizeButton_, &QToolButton::clicked, this, &TfDVD::btActualSizeClick);
    connect(timer_, &QTimer::timeout, this, &TfDVD::Timer1Timer);
    connect(view_, &DvdView::pointed, this, &TfDVD::ImageEnView1MouseMove);
    connect(view_, &DvdView::pressed, this, &TfDVD::ImageEnView1MouseDown);
    connect(&player_, &DvdPlayer::newPicture, this, &TfDVD::showPicture);
    connect(&player_, &DvdPlayer::failed, this, &TfDVD::playbackFailed);
    connect(&player_, &DvdPlayer::ended, this, &TfDVD::Timer1Timer);
}

void TfDVD::btOpenClick()
{
    // With no earlier choice the folder is empty, leaving the starting folder to Dialogs.
    const QString folder = lastFile_.isEmpty() ? QString() : QFileInfo(lastFile_).absolutePath();
    const std::optional<QString> chosen = dialogs_.openFile(QStringLiteral("Open"), folder, DvdOpenFilters());
    if (!chosen)
        return;
    lastFile_ = *chosen;
    openDisc(*chosen);
}

// The chosen file's own folder is the disc played, so of several copies the
// one picked is the one shown.
void TfDVD::openDisc(const QString& path)
{
    lastFile_ = path;
    // The old picture is cleared first, so a failed open leaves a grey view rather than the
    // previous disc.
    view_->setPicture(QImage());
    try {
        player_.open(path);
        // The native size is set only after a successful open; on failure the view keeps the
        // previous one.
        view_->setNativeSize(player_.nativeSize());
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
    // Buttons are refreshed whether the open succeeded or threw.
    Timer1Timer();
}

void TfDVD::btPlayClick()
{
    if (player_.connected())
        player_.run();
    Timer1Timer();
}

void TfDVD::btPauseClick()
{
    if (player_.connected())
        player_.pause();
    Timer1Timer();
}

void TfDVD::btStopClick()
{
    if (!player_.connected())
        return;
    player_.close();
    view_->setPicture(QImage());
    Timer1Timer();
}

// The disc starts again from its beginning, which shows its start-up menu.
void TfDVD::btMenuClick()
{
    if (!player_.connected())
        return;
    // Menu reopens lastFile_, which still names the playing disc; Stop closes the player before
    // the same path is opened again.
    btStopClick();
    openDisc(lastFile_);
}

void TfDVD::btCaptureClick()
{
    if (!player_.connected())
        return;
    const QImage picture = player_.picture();
    if (picture.isNull())
        return; // nothing decoded yet: nothing to add
    // The captured picture is also put in the view, so the view shows the picture that was
    // captured.
    view_->setPicture(picture);
    // The count rises before the add, so a failed add still uses up its number: if DVD_3 fails,
    // the next capture is DVD_4.
    ++captureCount_;
    try {
        frames_.addFrame(picture, QStringLiteral("DVD_%1").arg(captureCount_));
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}

void TfDVD::TrackBar1Change(int value)
{
    view_->setZoom(value);
    // The label reads the zoom back from the view, which never reports below 1.
    zoomLabel_->setText(QStringLiteral("Zoom (%1%)").arg(view_->zoom()));
}

void TfDVD::btActualSizeClick() { zoomBar_->setValue(100); }

void TfDVD::Timer1Timer()
{
    const bool connected = player_.connected();
    // When not connected, the state is taken as Stopped without asking the player.
    const int state = connected ? player_.state() : DvdPlayer::Stopped;
    captureButton_->setEnabled(connected);
    menuButton_->setEnabled(connected);
    // Running enables Pause and Stop; Paused enables Play and Stop; Stopped enables only Play,
    // alongside Capture and Menu.
    playButton_->setEnabled(connected && state != DvdPlayer::Running);
    pauseButton_->setEnabled(connected && state == DvdPlayer::Running);
    stopButton_->setEnabled(connected && state != DvdPlayer::Stopped);
}

void TfDVD::ImageEnView1MouseMove(QPoint nativePoint)
{
    // Hovering only moves the menu highlight to the button under the pointer.
    if (player_.connected())
        player_.selectAt(nativePoint);
}

void TfDVD::ImageEnView1MouseDown(QPoint nativePoint)
{
    if (!player_.connected())
        return;
    // Selecting at the press point first makes the activated button the one clicked, even if no
    // move came before.
    player_.selectAt(nativePoint);
    activateButton();
}

void TfDVD::activateButton()
{
    try {
        player_.activate();
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}

void TfDVD::keyPressEvent(QKeyEvent* event)
{
    using Direction = DvdSource::Direction;
    static const std::pair<int, Direction> arrows[] = {
        {Qt::Key_Up, Direction::Up}, {Qt::Key_Down, Direction::Down},
        {Qt::Key_Left, Direction::Left}, {Qt::Key_Right, Direction::Right}};
    // Arrow keys always return here, so they never reach QWidget's handler.
    for (const auto& [key, direction] : arrows) {
        if (event->key() == key) {
            player_.moveSelection(direction);
            return;
        }
    }
    // Enter with no disc connected falls through to QWidget's handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && player_.connected())
        activateButton();
    else
        QWidget::keyPressEvent(event);
}

void TfDVD::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Playback pauses when the window stops being active, and buttons are refreshed so Play is
    // offered again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && player_.connected()
        && player_.state() == DvdPlayer::Running) {
        player_.pause();
        Timer1Timer();
    }
}

void TfDVD::showPicture()
{
    // Each newPicture signal fetches the current picture from the player.
    view_->setPicture(player_.picture());
}

void TfDVD::playbackFailed(const QString& message)
{
    // Buttons are brought up to date before the message is shown.
    Timer1Timer();
    dialogs_.error(message);
}
