// The capture window's controls and their places; behaviour is in video_capture_form.cpp.
#include "capture/led_indicator.h"
#include "capture/video_capture_form.h"
#include "platform/ui/image_view.h"
#include "platform/ui/named.h"
#include "platform/ui/minimum_size.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// Makes a push button and passes it to named with its object name and a hint, empty by default.
QPushButton* button(const char* name, const QString& caption, const QString& hint = {})
{
    return named(new QPushButton(caption), name, hint);
}

} // namespace

void TVideoCapForm::buildWindow()
{
    setWindowTitle(QStringLiteral("Video capture"));
    // The window cannot be made smaller than 680x300.
    KeepMinimumSize(*this, 680, 300);

    view_ = named(new ImageView, "ImageEnVideoView1");
    view_->setBackground(Qt::black);
    view_->setMinimumSize(160, 120);
    dateLabel_ = named(new QLabel, "Label1");
    status_ = named(new QLabel, "StatusLabel");
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    videoSize_ = named(new QLabel(QStringLiteral("Video size: ")), "Label5");
    // Hidden until showVideoSize has a valid frame size to show.
    videoSize_->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(dateLabel_);
    left->addWidget(view_);
    left->addWidget(videoSize_);
    left->addWidget(status_);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(buildConfigureGroup());
    right->addWidget(buildBatchGroup());
    right->addWidget(buildMovieGroup());
    right->addStretch(1);

    auto* top = new QHBoxLayout;
    // Stretch 1 gives extra width to the video column; the control groups keep their own width.
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    buildOutputRow();
    // outputRow_ is a child of the window outside every layout; this spacing reserves its fixed
    // 46-pixel height at the bottom so the groups above never run under it.
    layout->addSpacing(outputRow_->height());   // the row itself is placed by hand

    clockTimer_ = named(new QTimer(this), "Timer1");
    // The clock timer fires every second to call Timer1Timer.
    clockTimer_->setInterval(1000);
    intervalTimer_ = named(new QTimer(this), "Timer2");
    // Set to the default entry's interval; started only by startBatch, which rereads it from the
    // list.
    intervalTimer_->setInterval(kBatchIntervals[kDefaultBatchInterval].timerMilliseconds);
    resize(760, 520);
}

QWidget* TVideoCapForm::buildConfigureGroup()
{
    auto* group = named(new QGroupBox(QStringLiteral(" Configure ")), "GroupBox1");
    devices_ = named(new QComboBox, "ComboBox2");
    source_ = button("btSource", QStringLiteral("Source..."));
    format_ = button("btFormat", QStringLiteral("Format..."));
    display_ = button("btDisplay", QStringLiteral("Display..."));
    onOff_ = button("btnOnOff", QStringLiteral("Show Video"));
    captureButton_ = button("btCapture", QStringLiteral("Capture"), QStringLiteral("Captures a current image"));
    saveButton_ = button("btSave", QStringLiteral("Save"), QStringLiteral("Saves a current image"));
    freeze_ = button("btFreeze", QStringLiteral("Freeze"));
    addDate_ = named(new QCheckBox(QStringLiteral("Add Date")), "CheckBox1", QStringLiteral("Adds date stamp to images"));
    addTime_ = named(new QCheckBox(QStringLiteral("Add Time")), "CheckBox2", QStringLiteral("Adds time stamp to images"));
    overlay_ = named(new QCheckBox(QStringLiteral("Overlay")), "CheckBox4");
    overlay_->hide();   // the view has no overlay mode

    auto* grid = new QGridLayout(group);
    // The device label and list span all three columns; the buttons and check boxes fill three
    // rows of three.
    grid->addWidget(new QLabel(QStringLiteral("Video input:")), 0, 0, 1, 3);
    grid->addWidget(devices_, 1, 0, 1, 3);
    grid->addWidget(source_, 2, 0);
    grid->addWidget(format_, 2, 1);
    grid->addWidget(display_, 2, 2);
    grid->addWidget(onOff_, 3, 0);
    grid->addWidget(captureButton_, 3, 1);
    grid->addWidget(saveButton_, 3, 2);
    grid->addWidget(freeze_, 4, 0);
    grid->addWidget(addDate_, 4, 1);
    grid->addWidget(addTime_, 4, 2);
    grid->addWidget(overlay_, 5, 0);
    return group;
}

QWidget* TVideoCapForm::buildBatchGroup()
{
    batchGroup_ = named(new QGroupBox(QStringLiteral(" Batch mode ")), "GroupBox2");
    intervals_ = named(new QComboBox, "ComboBox1");
    // Entries are added in table order, so the list index is the kBatchIntervals index used by
    // ComboBox1Change and startBatch.
    for (const BatchInterval& interval : kBatchIntervals)
        intervals_->addItem(QString::fromLatin1(interval.entry));
    // Set before connectControls runs, so this selection does not call ComboBox1Change.
    intervals_->setCurrentIndex(kDefaultBatchInterval);
    batchCapture_ = button("btBatchCapture", QStringLiteral("Capture"),
                           QStringLiteral("Captures an images every period specified"));
    batchSave_ = button("btBatchSave", QStringLiteral("Save"), QStringLiteral("Saves an images every period specified"));

    progressPanel_ = named(new QWidget, "Panel1");
    progress_ = named(new QProgressBar, "ProgressBar1");
    // The bar's range is the default entry's tick count, the same interval the timer starts with.
    progress_->setRange(0, kBatchIntervals[kDefaultBatchInterval].ticksPerPeriod);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    stop_ = button("btStop", QStringLiteral("Stop"));
    auto* panel = new QHBoxLayout(progressPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(progress_, 1);
    panel->addWidget(stop_);
    // The bar and Stop button stay hidden until startBatch shows them; btStopClick hides them
    // again.
    progressPanel_->hide();

    auto* grid = new QGridLayout(batchGroup_);
    grid->addWidget(new QLabel(QStringLiteral("Interval Timer:")), 0, 0);
    grid->addWidget(intervals_, 0, 1);
    grid->addWidget(batchCapture_, 1, 0);
    grid->addWidget(batchSave_, 1, 1);
    grid->addWidget(progressPanel_, 2, 0, 1, 2);
    return batchGroup_;
}

QWidget* TVideoCapForm::buildMovieGroup()
{
    movieGroup_ = named(new QGroupBox(QStringLiteral(" Movie capture ")), "GroupBox3");
    outputFile_ = named(new QLineEdit, "Edit1");
    frameRate_ = named(new QSpinBox, "FrameEdit");
    // The rate is kept between 1 and 30, so askForRate and the recorder get a value in that range.
    frameRate_->setRange(1, 30);
    audio_ = named(new QCheckBox(QStringLiteral("Audio")), "CheckBox3",
                   QStringLiteral("captures audio input with video input"));
    compression_ = button("btCompression", QStringLiteral("Compression..."));
    record_ = button("btRecord", QStringLiteral("Record"));
    led_ = named(new LedIndicator, "JvLED1");

    auto* grid = new QGridLayout(movieGroup_);
    grid->addWidget(new QLabel(QStringLiteral("Output file:")), 0, 0);
    grid->addWidget(outputFile_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("FrameRate:")), 1, 0);
    grid->addWidget(frameRate_, 1, 1);
    grid->addWidget(audio_, 1, 2);
    grid->addWidget(compression_, 2, 0);
    grid->addWidget(record_, 2, 1);
    grid->addWidget(led_, 2, 2);
    return movieGroup_;
}

// The output row is placed by hand (placeOutputRow): its edit follows the
// window's width and the format list keeps to the right edge.
QWidget* TVideoCapForm::buildOutputRow()
{
    // Parented to the dialog but not put into a layout, so placeOutputRow must set its geometry.
    outputRow_ = named(new QWidget(this), "Panel2");
    // This fixed height is what buildWindow reserves and placeOutputRow uses.
    outputRow_->setFixedHeight(46);
    directoryLabel_ = new QLabel(QStringLiteral("Output directory:"), outputRow_);
    directory_ = named(new QLineEdit(outputRow_), "DirectoryEdit1");
    browse_ = named(new QPushButton(QStringLiteral("..."), outputRow_), "btBrowse");
    formatLabel_ = new QLabel(QStringLiteral("Output format"), outputRow_);
    stillFormat_ = named(new QComboBox(outputRow_), "ComboBox6");
    // Entries follow kStillFormats, so saveToFile takes the extension from the current index.
    for (const StillFormat& format : kStillFormats)
        stillFormat_->addItem(QString::fromLatin1(format.entry));
    return outputRow_;
}

void TVideoCapForm::placeOutputRow()
{
    // The row spans the window, so its coordinates are the window's.
    const int width = this->width();
    constexpr int offset = 0;
    // The row sits 4 pixels above the bottom edge; at a height of 520 its top is 520 − 46 − 4 =
    // 470.
    outputRow_->setGeometry(0, height() - outputRow_->height() - 4, width, outputRow_->height());
    constexpr int kEditLeft = 12;
    constexpr int kButton = 24;
    directoryLabel_->setGeometry(kEditLeft - offset, 0, 200, 18);
    // The edit takes the width minus 185 and the button; at 760 it is 551 wide, and the browse
    // button follows at x = 563.
    directory_->setGeometry(kEditLeft - offset, 20, width - 185 - kButton, 24);
    browse_->setGeometry(kEditLeft - offset + width - 185 - kButton, 20, kButton, 24);
    // Right edge at width − 8; at 760 the label covers 632 to 752.
    formatLabel_->setGeometry(width - 8 - 120 - offset, 0, 120, 18);   // right-aligned above the list
    formatLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The list covers width − 75 to width − 8, the same right edge as its label; at 760 it spans
    // 685 to 752.
    stillFormat_->setGeometry(width - 75 - offset, 20, 67, 24);
}
