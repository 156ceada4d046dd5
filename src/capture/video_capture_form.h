#pragma once
// TVideoCapForm, the "Video capture" window: shows a camera's live picture,
// grabs it into the captured frames (optionally stamped with the date and
// time), saves it as an image file named after the date and time, repeats
// either at a fixed interval ("Batch mode"), freezes it, and records movies
// with optional sound ("Movie capture"). Created per use, shown modally and
// destroyed when closed, so every setting starts afresh.
//
// Requests (Capture, Save, Freeze) are served by the next picture the feed
// delivers, in the frame handler's order: freeze, capture, save. The feed
// (LiveCapture) decodes on its own thread and reaches the window only through
// queued signals.
#include "avi/avi_writer.h"
#include "capture/capture_rules.h"
#include "platform/media/capture/live_capture.h"

#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

class Dialogs;
class FrameSink;
class ImageView;
class LedIndicator;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class RunningJob;
struct AppSettings;

class TVideoCapForm : public QDialog {
    Q_OBJECT
public:
    TVideoCapForm(FrameSink& frames, const AppSettings& settings, Dialogs& dialogs, const WallClock& clock,
                  QWidget* parent = nullptr);
    ~TVideoCapForm() override;

    LiveCapture& capture() { return capture_; }
    const QString& dateText() const { return DateText; }
    const QString& timeText() const { return TimeText; }
    bool capturePending() const { return CapturePending; }
    bool savePending() const { return SavePending; }
    int tickCount() const { return TickCount; }
    const QImage& frozenPicture() const { return frozen_; }
    // The recording's file while one runs or was last made.
    const QString& recordingPath() const { return recordingPath_; }

    // Handlers.
    void FormActivate();
    void Timer1Timer();   // the one-second clock
    void Timer2Timer();   // the batch interval timer
    void ComboBox2Change(int index);
    void btnOnOffClick();
    void btSourceClick();
    void btFormatClick();
    void btDisplayClick();
    void btCompressionClick();
    void btCaptureClick();
    void btSaveClick();
    void btFreezeClick();
    void ComboBox1Change(int index);
    void btBatchCaptureClick();
    void btBatchSaveClick();
    void btStopClick();
    void btRecordClick();
    void btBrowseClick();
    // Serves the pending requests with one delivered picture.
    void FrameHandler(const QImage& frame);

protected:
    void changeEvent(QEvent* event) override;
    // While a recording or a batch runs, asks "Stop <job>?" and closes once
    // the movie is finished and the batch has stopped.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QWidget* buildConfigureGroup();
    QWidget* buildBatchGroup();
    QWidget* buildMovieGroup();
    QWidget* buildOutputRow();
    void connectControls();
    void placeOutputRow();

    void refreshDevices();
    void enableDeviceControls(bool any);
    void connectDevice(int index);
    void refreshClock();
    void showVideoSize();
    void frameArrived(const QImage& frame);
    void captureFailed(const QString& message);
    void recordingFailed(const QString& message);
    void startBatch(bool& cycle, bool& pending);
    // The output directory with its trailing '/', created after asking when
    // missing; empty when there is none or the user declined.
    QString outputDirectory();
    void saveToFile();
    void startRecording();
    void askForRate(int framesPerSecond);
    // False (after saying why) when the movie could not be finished.
    bool stopRecording();
    void setRecordingLook(bool recording);
    // The recording and the batch as jobs of the window: Escape or a close
    // stops them (the movie is finished, the pictures taken stay).
    std::unique_ptr<RunningJob> startJob(const QString& name, void (TVideoCapForm::*stop)());
    void stopRecordingJob();
    void countBatchPicture();
    bool frozen() const;
    int currentDevice() const;

    FrameSink& frames_;
    const AppSettings& settings_;
    Dialogs& dialogs_;
    const WallClock& clock_;
    LiveCapture capture_;
    AviWriter compressor_;   // keeps the chosen compressor and its settings
    std::vector<CaptureSource> sources_;
    int connectedDevice_ = -1;
    CaptureRequest request_;
    bool activated_ = false;
    bool shown_ = false;
    bool handlerInstalled_ = false;
    bool saving_ = false;
    QImage frozen_;
    QString recordingPath_;
    QString dateFormat_;

    QString DateText = QStringLiteral("0");
    QString TimeText = QStringLiteral("0");
    bool StoreFrozenPending = false;
    bool CapturePending = false;
    bool SavePending = false;
    bool CaptureCycleOn = false;
    bool SaveCycleOn = false;
    int TickCount = 0;
    int TicksPerPeriod = 10;

    ImageView* view_ = nullptr;
    QComboBox* devices_ = nullptr;
    QPushButton* onOff_ = nullptr;
    QPushButton* source_ = nullptr;
    QPushButton* format_ = nullptr;
    QPushButton* display_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* freeze_ = nullptr;
    QCheckBox* addDate_ = nullptr;
    QCheckBox* addTime_ = nullptr;
    QCheckBox* overlay_ = nullptr;
    QGroupBox* batchGroup_ = nullptr;
    QComboBox* intervals_ = nullptr;
    QPushButton* batchCapture_ = nullptr;
    QPushButton* batchSave_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QGroupBox* movieGroup_ = nullptr;
    QLineEdit* outputFile_ = nullptr;
    QSpinBox* frameRate_ = nullptr;
    QCheckBox* audio_ = nullptr;
    QPushButton* compression_ = nullptr;
    QPushButton* record_ = nullptr;
    LedIndicator* led_ = nullptr;
    QWidget* outputRow_ = nullptr;
    QLabel* directoryLabel_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QComboBox* stillFormat_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* videoSize_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QTimer* intervalTimer_ = nullptr;

    std::unique_ptr<RunningJob> recordingJob_;
    std::unique_ptr<RunningJob> batchJob_;
    int batchPictures_ = 0;
};
