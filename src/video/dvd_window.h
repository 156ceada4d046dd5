#pragma once
// TfDVD, the "DVD" window: plays a DVD chosen by its VIDEO_TS.IFO (or an
// .iso image of the disc), lets the
// user work its menus with the mouse (or arrows and Enter) and takes the
// picture shown into the captured frames as DVD_1, DVD_2, ... (one count for
// the whole run). Created at start-up and kept; closing only hides it.
// Pictures are captured at the disc's display size with square pixels.
#include "platform/media/dvd/dvd_player.h"

#include <QWidget>

class Dialogs;
class DvdView;
class FrameSink;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

// The open dialog's filter entries: "VIDEO_TS.IFO|VIDEO_TS.IFO|IFO Files|*.IFO",
// and disc images.
QStringList DvdOpenFilters();

class TfDVD : public QWidget {
    Q_OBJECT
public:
    TfDVD(FrameSink& frames, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfDVD() override;

    DvdPlayer& player() { return player_; }
    // Plays the disc of `path` (a VIDEO_TS.IFO, its folder or an .iso image) as Open does
    // after the dialog; the message box tells when it cannot be played.
    void openDisc(const QString& path);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void connectControls();

    void btOpenClick();
    void btPlayClick();
    void btPauseClick();
    void btStopClick();
    void btMenuClick();
    void btCaptureClick();
    void TrackBar1Change(int value);
    void btActualSizeClick();
    void Timer1Timer();
    void ImageEnView1MouseMove(QPoint nativePoint);
    void ImageEnView1MouseDown(QPoint nativePoint);
    // The highlighted button's action; a button the disc cannot follow is told.
    void activateButton();
    void showPicture();
    void playbackFailed(const QString& message);

    FrameSink& frames_;
    Dialogs& dialogs_;
    DvdPlayer player_;
    int32_t captureCount_ = 0;
    QString lastFile_; // the open dialog's last choice

    DvdView* view_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* menuButton_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSlider* zoomBar_ = nullptr;
    QToolButton* actualSizeButton_ = nullptr;
    QTimer* timer_ = nullptr;
};
