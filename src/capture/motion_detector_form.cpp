/*
 * Binds the dialog's controls to a LiveCapture feed and a MotionRecorder. Whenever the window is
 * shown or activated while not capturing, it re-lists the sources and reads the chosen V4L2
 * device's formats and video sources. Toggling Capture opens the feed and then the file, or closes
 * both; each frame goes through the recorder to the preview and the activity graph. Timer1's
 * expiry reaches the detector, whose mode changes colour the status label, and failures end the
 * capture with an error dialog.
 */
#include "capture/motion_detector_form.h"

#include "platform/devices/v4l2_device.h"
#include "platform/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_view.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// The graph's picture leaves a border of 3 pixels inside its view.
constexpr QSize kGraphBorder{6, 6};

// Edit1 and Edit2: a whole number, else 0 (the device then keeps its own).
int sizeValue(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// "YUYV 160x120 to 640x480": the format and its smallest and largest size.
QString formatLine(const V4l2Format& format)
{
    // Sizes of 160x120, 640x480 and 320x240 give "160x120 to 640x480"; areas are taken in 64 bits,
    // and an empty list leaves both sizes default-constructed.
    QSize smallest, largest;
    for (const V4l2FrameSize& frameSize : format.sizes) {
        const QSize size = frameSize.size;
        const qint64 area = qint64(size.width()) * size.height();
        if (smallest.isEmpty() || area < qint64(smallest.width()) * smallest.height())
            smallest = size;
        if (area > qint64(largest.width()) * largest.height())
            largest = size;
    }
    return format.code + QLatin1Char(' ') + sizeText(smallest) + QStringLiteral(" to ") + sizeText(largest);
}

struct ModeLook {
    const char* text;
    const char* color;
};

ModeLook lookOf(MotionMode mode)
{
    switch (mode) {
    case MotionMode::Learning:
        return {"Learning", "yellow"};
    case MotionMode::Recording:
        return {"Recording", "red"};
    case MotionMode::Pause:
        break;
    }
    return {"Pause", "green"};
}

} // namespace

// recorder_ gets phaseTimer_, which the header declares before it, so it is already built, and
// which wraps timer1_, declared before both.
TMotionDetForm::TMotionDetForm(Dialogs& dialogs, std::function<std::vector<CaptureSource>()> sources,
                               MotionRecorder::Clock now, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), listSources_(std::move(sources)), recorder_(phaseTimer_, std::move(now))
{
    feed_ = new LiveCapture(this);
    timer1_.setParent(this);   // a member, destroyed before the window: found by name, never deleted twice
    buildWindow();
    connectControls();
}

TMotionDetForm::~TMotionDetForm()
{
    // Closing the window while capturing keeps what was recorded.
    feed_->close();
    try {
        recorder_.stop();
    } catch (const KelvaraError&) {
        // Nothing to show it in any more; the writer has left no partial file.
    }
}

void TMotionDetForm::connectControls()
{
    // activated is emitted for user choices only, so filling or re-selecting the combos in code
    // does not run these handlers.
    connect(comboBox1_, &QComboBox::activated, this, &TMotionDetForm::ComboBox1Change);
    connect(comboBox2_, &QComboBox::activated, this, &TMotionDetForm::ComboBox2Change);
    connect(btCapture_, &QPushButton::clicked, this, &TMotionDetForm::btCaptureClick);
    connect(filenameButton_, &QPushButton::clicked, this, &TMotionDetForm::FilenameEdit1ButtonClick);
    connect(&timer1_, &QTimer::timeout, this, &TMotionDetForm::Timer1Timer);
    connect(feed_, &LiveCapture::frameArrived, this, &TMotionDetForm::NewFrame);
    connect(feed_, &LiveCapture::failed, this, [this](const QString& message) { endCapture(message); });
    recorder_.detector().onModeChanged = [this](MotionMode mode) { showMode(mode); };
}

void TMotionDetForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Regaining focus, for instance after a dialog closes, refreshes the source lists just as
    // showing the window does.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMotionDetForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TMotionDetForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int width = event->size().width();
    // The edit and the graph take the width left beside the other controls: at the 700-pixel
    // minimum, 340 and 145 pixels.
    filenameEdit1_->setFixedWidth(width - 360);
    imageEnView3_->setFixedWidth(width - 555);
}

void TMotionDetForm::FormActivate()
{
    // Coming back from a dialog while capturing must not disturb the feed.
    if (btCapture_->isChecked())
        return;
    sources_ = listSources_();
    {
        // Blocked while the list is rebuilt; the device lists are refreshed once, explicitly,
        // after it.
        const QSignalBlocker blocker(comboBox1_);
        comboBox1_->clear();
        for (const CaptureSource& source : sources_)
            comboBox1_->addItem(source.name);
        // With no source the index is -1, so selectedSource() returns null and the Capture button
        // is disabled below.
        comboBox1_->setCurrentIndex(sources_.empty() ? -1 : 0);
    }
    comboBox1_->setToolTip(comboBox1_->currentText());
    refreshDeviceLists();
    btCapture_->setEnabled(!sources_.empty());
    if (sources_.empty())
        modeLabel_->setText(QStringLiteral("No video input found"));
}

const CaptureSource* TMotionDetForm::selectedSource() const
{
    const int index = comboBox1_->currentIndex();
    return index >= 0 && size_t(index) < sources_.size() ? &sources_[size_t(index)] : nullptr;
}

// The selected device's formats and video sources (a stand-in has none).
void TMotionDetForm::refreshDeviceLists()
{
    listBox1_->clear();
    const QSignalBlocker blocker(comboBox2_);
    comboBox2_->clear();
    const CaptureSource* source = selectedSource();
    V4l2Device device;
    if (source && !source->devicePath.isEmpty() && device.open(source->devicePath)) {
        for (const V4l2Format& format : device.formats())
            listBox1_->addItem(formatLine(format));
        for (const V4l2Input& input : device.inputs())
            comboBox2_->addItem(input.name, input.index);
        // A missing current input becomes -1; when findData matches nothing the first entry is
        // chosen.
        const int current = comboBox2_->findData(device.currentInput().value_or(-1));
        comboBox2_->setCurrentIndex(current >= 0 ? current : 0);
    }
    comboBox2_->setToolTip(comboBox2_->currentText());
}

void TMotionDetForm::ComboBox1Change(int)
{
    comboBox1_->setToolTip(comboBox1_->currentText());
    refreshDeviceLists();
}

void TMotionDetForm::ComboBox2Change(int)
{
    comboBox2_->setToolTip(comboBox2_->currentText());
    const CaptureSource* source = selectedSource();
    V4l2Device device;
    // When the device cannot be opened the choice is not applied here; startCapture() still passes
    // the selected input in its request.
    if (source && !source->devicePath.isEmpty() && device.open(source->devicePath))
        device.setInput(comboBox2_->currentData().toInt());
}

void TMotionDetForm::FilenameEdit1ButtonClick()
{
    SaveFileRequest request;
    request.directory = QFileInfo(filenameEdit1_->text()).absolutePath();
    request.fileName = filenameEdit1_->text();
    request.filters = {QStringLiteral("AVI files (*.avi)")};
    const std::optional<SaveFileAnswer> answer = dialogs_.saveFile(request);
    if (!answer)
        return;
    filenameEdit1_->setText(answer->path);
    filenameEdit1_->setToolTip(answer->path);
}

void TMotionDetForm::showMode(MotionMode mode)
{
    const ModeLook look = lookOf(mode);
    modeLabel_->setText(QString::fromLatin1(look.text));
    modeLabel_->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(look.color)));
}

void TMotionDetForm::btCaptureClick(bool pressed)
{
    if (!pressed) {
        stopCapture();
        return;
    }
    if (filenameEdit1_->text().isEmpty()) {
        // As before: the button stays pressed, and nothing starts.
        dialogs_.information(QStringLiteral("Choose an output directory."));
        // The button remains checked, so the next click unchecks it and runs stopCapture(), where
        // recorder_.stop() finds no file.
        return;
    }
    // A failed start puts the button back up; setChecked does not emit clicked, so this handler is
    // not re-entered.
    if (!startCapture())
        btCapture_->setChecked(false);
}

bool TMotionDetForm::startCapture()
{
    const CaptureSource* source = selectedSource();
    if (!source)
        return false;
    CaptureRequest request;
    // Non-numeric width or height text gives 0, which leaves that dimension to the device.
    request.size = QSize(sizeValue(edit1_), sizeValue(edit2_));
    if (comboBox2_->currentIndex() >= 0)
        request.input = comboBox2_->currentData().toInt();
    // A camera running at the file's rate needs no frames dropped or repeated.
    request.frameRate = frameEdit_->value();
    if (!feed_->open(*source, request)) {
        dialogs_.error(feed_->errorText());
        return false;
    }
    try {
        // The file takes the size the feed reports, which need not be the one asked for.
        recorder_.start(filenameEdit1_->text(), frameEdit_->value(), feed_->frameSize());
    } catch (const KelvaraError& error) {
        // Closing the feed again keeps a failed start from leaving frames arriving with no file
        // open.
        feed_->close();
        dialogs_.error(error.message());
        return false;
    }
    label4_->setText(QStringLiteral("Capturing at ") + feed_->formatText());
    return true;
}

void TMotionDetForm::stopCapture()
{
    // The feed is closed before the file is finished; a finishing error is shown with the feed
    // already closed.
    feed_->close();
    label4_->clear();
    try {
        recorder_.stop();
    } catch (const KelvaraError& error) {
        dialogs_.error(error.message());
    }
}

void TMotionDetForm::endCapture(const QString& message)
{
    // Unchecking first, which emits no clicked, makes the button show the stopped state before the
    // error dialog appears.
    btCapture_->setChecked(false);
    stopCapture();
    dialogs_.error(message);
}

void TMotionDetForm::Timer1Timer() { recorder_.detector().phaseTimerExpired(); }

void TMotionDetForm::NewFrame(const QImage& frame, qint64 time)
{
    MotionRecorder::Result result;
    try {
        // On a write failure the recorder has already dropped its file, so stopCapture() through
        // endCapture only closes the feed.
        result = recorder_.addFrame(frame, time);
    } catch (const KelvaraError& error) {
        endCapture(error.message());
        return;
    }
    imageEnView1_->setImage(result.picture);
    // fitTo re-makes the picture, clearing its history, only when the view's size changed: a 145 ×
    // 40 view gives a 139 × 34 graph.
    graph_.fitTo(imageEnView3_->size() - kGraphBorder);
    graph_.add(result.similarity);
    imageEnView3_->setPixmap(QPixmap::fromImage(graph_.picture()));
}
