#include "avi/split_form.h"

#include "avi/avi_split.h"
#include "avi/split_job.h"
#include "platform/error.h"
#include "platform/media/remux/avi_stream_copy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/running_job.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

QString withDefaultExtension(const QString& path, const QString& extension)
{
    return QFileInfo(path).suffix().isEmpty() ? path + extension : path;
}

// An output field left empty, named by its caption.
QString noFileName(const char* caption)
{
    return QLatin1String(caption) + QStringLiteral(": no file name given");
}

} // namespace

TSplitForm::TSplitForm(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs)
{
    buildWindow();
    connectControls();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSplitForm::~TSplitForm()
{
    // The run ends while the window's members are still there.
    ReleaseGraph();
}

void TSplitForm::connectControls()
{
    connect(button1_, &QPushButton::clicked, this, &TSplitForm::Button1Click);
    connect(button2_, &QPushButton::clicked, this, &TSplitForm::Button2Click);
    connect(button3_, &QPushButton::clicked, this, &TSplitForm::Button3Click);
    connect(button4_, &QPushButton::clicked, this, &TSplitForm::Button4Click);
    connect(button5_, &QPushButton::clicked, this, &TSplitForm::Button5Click);
    connect(button6_, &QPushButton::clicked, this, &TSplitForm::Button6Click);
    connect(timer1_, &QTimer::timeout, this, &TSplitForm::Timer1Timer);
}

void TSplitForm::Button2Click()
{
    const std::optional<QString> chosen =
        dialogs_.openFile(QStringLiteral("Open"), QString(), {QStringLiteral("AVI files (*.avi)")});
    if (chosen)
        edit1_->setText(*chosen);
}

void TSplitForm::Button3Click()
{
    chooseOutput(edit2_, QStringLiteral("AVI files (*.avi)"), QStringLiteral(".avi"));
}

void TSplitForm::Button4Click()
{
    chooseOutput(edit3_, QStringLiteral("MP3 files (*.mp3)"), QStringLiteral(".mp3"));
}

void TSplitForm::chooseOutput(QLineEdit* edit, const QString& filter, const QString& defaultExtension)
{
    SaveFileRequest request;
    request.title = QStringLiteral("Save As");
    request.fileName = edit->text();
    request.filters = QStringList{filter};
    if (const std::optional<SaveFileAnswer> answer = dialogs_.saveFile(request))
        edit->setText(withDefaultExtension(answer->path, defaultExtension));
}

bool TSplitForm::replaceConfirmed(const QLineEdit* output)
{
    const QString path = output->text();
    return !QFileInfo::exists(path)
        || dialogs_.confirm(path + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
}

// Outputs that would destroy the source or each other, or that are not
// files, are refused before the replace questions and before anything is
// written. An empty audio name is refused once the source is known to
// have audio (startCopy).
bool TSplitForm::outputsAccepted()
{
    if (edit2_->text().isEmpty()) {
        dialogs_.error(noFileName("AVI Video output"));
        return false;
    }
    try {
        CheckSplitTargets(edit1_->text(), {edit2_->text(), edit3_->text()});
    } catch (const KelvaraError& refusal) {
        dialogs_.error(refusal.message());
        return false;
    }
    return true;
}

void TSplitForm::Button1Click()
{
    if (!outputsAccepted() || !replaceConfirmed(edit2_) || !replaceConfirmed(edit3_))
        return;
    label4_->setText(QStringLiteral("Initializing..."));
    startCopy();
}

// Opens the source and starts the copy; a source that cannot be opened is
// reported instead of leaving the window "Initializing...".
void TSplitForm::startCopy()
{
    ReleaseGraph();
    std::unique_ptr<AviStreamCopy> source;
    try {
        source = std::make_unique<AviStreamCopy>(edit1_->text());
    } catch (const KelvaraError& failure) {
        label4_->setText(QStringLiteral("Closed"));
        dialogs_.error(failure.message());
        return;
    }
    if (!source->hasVideo()) {
        // Nothing can be written without the video; the source just plays through.
        dialogs_.information(QStringLiteral("Video pin not found"));
        label4_->setText(QStringLiteral("Running..."));
        endRun(QStringLiteral("Completed"));
        return;
    }
    if (source->hasAudio() && edit3_->text().isEmpty()) {
        label4_->setText(QStringLiteral("Closed"));
        dialogs_.error(noFileName("Audio output"));
        return;
    }
    if (!source->hasAudio())
        dialogs_.information(QStringLiteral("Audio pin not found"));
    progress1_->setMaximum(int(std::clamp<int64_t>(ProgressSeconds(source->duration()), 0, INT32_MAX)));
    timer1_->start();
    label4_->setText(QStringLiteral("Running..."));
    const SplitTargets targets{edit2_->text(), source->hasAudio() ? edit3_->text() : QString()};
    job_ = std::make_unique<SplitJob>(std::move(source), targets);
    job_->start();
    running_ = std::make_unique<RunningJob>(this, QStringLiteral("Split"));
    running_->setStopButton(stop_);
}

void TSplitForm::Timer1Timer()
{
    if (!job_)
        return;
    if (running_ && running_->stopRequested()) {
        endRun(QStringLiteral("Closed"));
        return;
    }
    const int64_t seconds = ProgressSeconds(job_->position());
    progress1_->setValue(int(std::clamp<int64_t>(seconds, progress1_->minimum(), progress1_->maximum())));
    switch (job_->state()) {
    case SplitJob::State::Running:
        return;
    case SplitJob::State::Completed: {
        // A source cut short was split only as far as it goes.
        const QString warning = job_->warning();
        endRun(QStringLiteral("Completed"));
        if (!warning.isEmpty())
            dialogs_.warning(warning);
        return;
    }
    case SplitJob::State::Failed: {
        const QString error = job_->error();
        endRun(QStringLiteral("Closed"));
        dialogs_.error(error);
        return;
    }
    case SplitJob::State::Stopped:
        endRun(QStringLiteral("Closed"));
        return;
    }
}

void TSplitForm::endRun(const QString& status)
{
    ReleaseGraph();
    label4_->setText(status);
    progress1_->setValue(0);
}

// Stops the copy (its unfinished outputs go with it) and the polling. A
// close that waited for the run goes on from here.
void TSplitForm::ReleaseGraph()
{
    timer1_->stop();
    job_.reset();
    running_.reset();
}

void TSplitForm::Button5Click()
{
    if (job_)
        job_->pause();
}

void TSplitForm::Button6Click()
{
    close();
}

void TSplitForm::done(int result)
{
    // Every way out asks first while a run goes (see closeEvent).
    if (running_) {
        close();
        return;
    }
    ReleaseGraph();
    QDialog::done(result);
}

void TSplitForm::closeEvent(QCloseEvent* event)
{
    if (!CloseAfterRunningJob(this, event, dialogs_))
        return;
    ReleaseGraph();
    QDialog::closeEvent(event);
}
