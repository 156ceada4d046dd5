#pragma once
// TwmvForm, the small "wmv" window: plays a WMV, ASF, VOB or MOV file with a
// seek bar and takes the frame shown into the captured frames on "Capture"
// (the first delivered one when none is shown yet). Created per opening, shown modally, destroyed when closed; its
// capture count (and so the captions movie[1], movie[2], ...) starts afresh
// each time.
#include "platform/media/media_engine.h"

#include <QDialog>

class FrameSink;
class QPushButton;
class QSlider;
class QTimer;
class VideoView;

class TwmvForm : public QDialog {
    Q_OBJECT
public:
    TwmvForm(const QString& sourceFile, FrameSink& frames, QWidget* parent = nullptr);
    ~TwmvForm() override;

    MediaEngine& engine() { return engine_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    // Takes the frame shown; before the first frame arrives, the next one.
    void btCaptureClick();
    void addCapture();
    void SampleGrabberBuffer();
    void resizeToFrame(QSize frame);
    void refreshSeekBar();
    void seekBarMoved(int milliseconds);
    void placeControls();

    FrameSink& frames_;
    const QString sourceFile_;
    MediaEngine engine_;
    bool firstShow_ = true;
    bool resizeOnFirstSample_ = false;
    bool captureRequested_ = false;
    int captureCount_ = 0;
    QString displayName_;
    QImage image_; // the last delivered frame

    VideoView* videoWindow_ = nullptr;
    QSlider* seekBar_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QTimer* seekTimer_ = nullptr;
};
