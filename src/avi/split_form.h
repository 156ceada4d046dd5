#pragma once
// TSplitForm, "Split AVI file into audio and video files": copies the video of
// an AVI file into a new video-only AVI file and its audio into a WAV-framed
// file, without re-encoding either. Created per use, shown modally, destroyed
// when closed.
//
// The copy (SplitJob) runs on a thread of its own; the window polls it every
// 100 ms (Timer1) for the seconds written and for its end. A run ends when
// everything is written; Pause holds the copy, and Run starts again from the
// beginning. A failed or abandoned run leaves no output behind; a run over
// a source cut short ends with a warning that says where the file ends.
#include <QDialog>
#include <memory>

class Dialogs;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class RunningJob;
class SplitJob;

class TSplitForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplitForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TSplitForm() override;

    // Whether a copy exists (running or paused).
    bool running() const { return job_ != nullptr; }

    // Handlers.
    void Button1Click();   // Run
    void Button2Click();   // source chooser
    void Button3Click();   // video output chooser
    void Button4Click();   // audio output chooser
    void Button5Click();   // Pause
    void Button6Click();   // Close
    void Timer1Timer();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void connectControls();
    bool outputsAccepted();
    bool replaceConfirmed(const QLineEdit* output);
    void chooseOutput(QLineEdit* edit, const QString& filter, const QString& defaultExtension);
    void startCopy();
    void endRun(const QString& status);
    void ReleaseGraph();

    Dialogs& dialogs_;
    std::unique_ptr<SplitJob> job_;
    // The run as the window's job, so that Escape, "Stop" and closes reach it.
    std::unique_ptr<RunningJob> running_;

    QLabel* label4_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button3_ = nullptr;
    QPushButton* button4_ = nullptr;
    QPushButton* button5_ = nullptr;
    QPushButton* button6_ = nullptr;
    QPushButton* stop_ = nullptr;  // shown while a run goes
    QProgressBar* progress1_ = nullptr;
    QTimer* timer1_ = nullptr;
};
