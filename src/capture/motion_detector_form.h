#pragma once
// TMotionDetForm, "Motion Detector": watches a camera, learns for five
// seconds how much consecutive frames of the quiet scene differ, and then
// appends five-second bursts of stamped frames to an AVI file whenever a
// frame differs from the one before by more than that. Created per use,
// shown modally, destroyed when closed.
//
// The detection itself is MotionRecorder's (motion_recorder.h); this window
// binds it to the controls, the live feed and the phase timer Timer1.
#include "capture/motion_activity_graph.h"
#include "capture/motion_detector.h"
#include "capture/motion_recorder.h"
#include "platform/media/capture/live_capture.h"

#include <QDialog>
#include <QTimer>
#include <vector>

class Dialogs;
class ImageView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TMotionDetForm : public QDialog {
    Q_OBJECT
public:
    // `sources` lists the video inputs to offer (AvailableCaptureSources()
    // in the program); `now` gives the time stamped on frames.
    TMotionDetForm(Dialogs& dialogs, std::function<std::vector<CaptureSource>()> sources,
                   MotionRecorder::Clock now, QWidget* parent = nullptr);
    ~TMotionDetForm() override;

    MotionDetector& detector() { return recorder_.detector(); }

    // Handlers.
    void FormActivate();
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void btCaptureClick(bool pressed);
    void FilenameEdit1ButtonClick();
    void Timer1Timer();
    // One frame of the live feed and its time (100 ns units).
    void NewFrame(const QImage& frame, qint64 time);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void connectControls();
    void refreshDeviceLists();
    void showMode(MotionMode mode);
    bool startCapture();
    void stopCapture();
    void endCapture(const QString& message);
    const CaptureSource* selectedSource() const;

    Dialogs& dialogs_;
    std::function<std::vector<CaptureSource>()> listSources_;
    std::vector<CaptureSource> sources_;

    QComboBox* comboBox1_ = nullptr;
    QListWidget* listBox1_ = nullptr;
    QComboBox* comboBox2_ = nullptr;
    QSpinBox* frameEdit_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QPushButton* btCapture_ = nullptr;
    QLabel* imageEnView3_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QLabel* label4_ = nullptr;
    QLineEdit* filenameEdit1_ = nullptr;
    QPushButton* filenameButton_ = nullptr;
    ImageView* imageEnView1_ = nullptr;

    LiveCapture* feed_ = nullptr;   // child of the window
    QTimer timer1_;                 // the phase timer
    QtPhaseTimer phaseTimer_{timer1_};
    MotionRecorder recorder_;
    ActivityGraph graph_;
};
