#pragma once
// Tform_video, the video window: opens, plays and positions a video file and
// grabs its frames, one at a time or a sampled range, into the captured
// frames or into image files. Created once and kept for the whole run.
//
// The window is thin: positions come from the position model, the range run
// from range_capture, decoding from the media engine, which reaches the window
// only through queued signals.
#include "frames/save_frames.h"
#include "platform/media/media_engine.h"
#include "video/position_model.h"

#include <QWidget>
#include <functional>

class Dialogs;
class FrameSink;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class RulerBox;
class RunningJob;
class VideoView;
struct AppSettings;

class Tform_video : public QWidget {
    Q_OBJECT
public:
    Tform_video(FrameSink& frames, AppSettings& settings, Dialogs& dialogs, QWidget* parent = nullptr);
    ~Tform_video() override;

    // The range Save's name dialog (the picture save dialog with preview and
    // "Advanced"); empty: the plain Dialogs::saveFile.
    ImageSaveChooser saveChooser;

    // The main window's current source file (File > "Open" sets it).
    void setSourceFile(const QString& path) { sourceFile_ = path; }
    const QString& sourceFile() const { return sourceFile_; }
    // File > "Open" sets this before calling Open; Open does nothing without it.
    void requestOpen() { openRequested_ = true; }
    // Opens the source file. During a range run it stops the run and opens
    // once the run has ended, so no sample of the new file joins the old run.
    void Open();
    // Runs `action` now when no range run is going on; otherwise asks the run
    // to stop and runs `action` once the run has ended. Of several actions
    // asked for during one run, the last one is run.
    void whenIdle(std::function<void()> action);
    bool rangeRunning() const;

    MediaEngine& engine() { return engine_; }
    PositionFormat positionFormat() const;
    int64_t duration() const { return duration_; }
    uint32_t frameCount() const { return frameCount_; }
    int64_t markerPosition() const { return markerPosition_; }

protected:
    void changeEvent(QEvent* event) override;
    // During a range run, asks "Stop <run>?" and closes once the run has ended.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    QWidget* buildPlayStrip();
    QWidget* buildSidePanel();
    QGroupBox* buildRangeGroup();
    QGroupBox* buildChannelGroup();
    QGroupBox* buildAdjustGroup();
    void connectControls();

    // Playback.
    void Prepare();
    void Play();
    void Pause();
    void Stop();
    void setButtons(bool play, bool pause, bool stop);
    void runThenPause();
    void VImageEnView1MouseDown();
    void onEngineEvent();
    void onNewFrame();
    void ShowCurrentFrame();
    void sizeToFrame(QSize frame);
    void RefreshTimeLabel();
    void UpdateMarker();
    void DrawRuler();
    void SeekToMarker();
    void VPaintBox1MouseDown(QPoint point);
    void VPaintBox1MouseMove(QPoint point);
    void VGotoButtonClick();
    void Step(bool forward);
    void VFormatComboBoxChange();

    // Zoom and display.
    void VTrackBar2Change(int value);
    void VZoomFitButtonClick();
    void VActualSizeButtonClick();
    void applyAdjustment();
    void VTrackBar6Change(int value);
    void VbtnDefaultClick();

    // Capture.
    void VbtCaptureClick();
    void captureOneFrame(const QString& name);
    void captureRange(bool saveMode);
    void runRange(RunningJob& job, bool saveMode, const QString& sourceFile);
    void setCaptureEnabled(bool enabled);
    QString positionText(int64_t position) const;

    FrameSink& frames_;
    AppSettings& settings_;
    ImageSaveOptions saveOptions_;
    Dialogs& dialogs_;
    MediaEngine engine_;
    QString sourceFile_;

    int64_t duration_ = 1;
    uint32_t frameCount_ = 0;
    int64_t markerPosition_ = 0;
    QString durationText_;
    QString displayName_;
    bool opened_ = false;
    bool openRequested_ = true;
    bool sizeToFirstFrame_ = false;
    bool dragging_ = false;
    std::function<void()> afterRun_;
    bool changingFlags_ = false;

    VideoView* view_ = nullptr;
    RulerBox* ruler_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QToolButton* stepBackButton_ = nullptr;
    QToolButton* stepForwardButton_ = nullptr;
    QDoubleSpinBox* stepTime_ = nullptr;
    QSpinBox* stepFrame_ = nullptr;
    QLineEdit* gotoHours_ = nullptr;
    QLineEdit* gotoMinutes_ = nullptr;
    QLineEdit* gotoSeconds_ = nullptr;
    QLineEdit* gotoFrame_ = nullptr;
    QToolButton* gotoButton_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QComboBox* formatCombo_ = nullptr;
    QToolButton* actualSizeButton_ = nullptr;
    QToolButton* zoomFitButton_ = nullptr;
    QSlider* zoomBar_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSlider* redBar_ = nullptr;
    QSlider* greenBar_ = nullptr;
    QSlider* blueBar_ = nullptr;
    QSlider* luminosityBar_ = nullptr;
    QSlider* contrastBar_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QLineEdit* inTime_[3] = {};
    QLineEdit* outTime_[3] = {};
    QLineEdit* inFrame_ = nullptr;
    QLineEdit* outFrame_ = nullptr;
    QDoubleSpinBox* samplingTime_ = nullptr;
    QSpinBox* samplingFrame_ = nullptr;
    QPushButton* captureRangeButton_ = nullptr;
    QPushButton* rangeSaveButton_ = nullptr;
    QPushButton* abortButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QTimer* timer_ = nullptr;
};
