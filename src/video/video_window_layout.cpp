// The video window's controls and their places; behaviour is in video_window.cpp.
#include "video/ruler_box.h"
#include "video/video_view.h"
#include "video/video_window.h"
#include "platform/ui/named.h"
#include "platform/ui/decimal_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// Builds one play-strip button as a flat glyph button of fixed 26×24 pixels; callers that need a
// wider face, such as "Go", "1:1" and "Fit", widen it to 30 afterwards with setFixedWidth.
QToolButton* speedButton(const char* name, const QString& glyph, const QString& hint)
{
    auto* button = named(new QToolButton, name, hint);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setFixedSize(26, 24);
    return button;
}

QSlider* trackBar(const char* name, int minimum, int maximum, const QString& hint = {})
{
    auto* slider = named(new QSlider(Qt::Horizontal), name, hint);
    slider->setRange(minimum, maximum);
    // The value is set after the range, so QSlider clamps it: 0 sits in the middle of the
    // -255..255 and -100..100 bars, but on the 25..400 zoom bar it becomes 25 until the side panel
    // sets that bar to 100.
    slider->setValue(0);
    return slider;
}

// Makes a fixed-width line edit that starts with the given text; the default width of 30 pixels
// suits the one- and two-digit hour, minute and second fields.
QLineEdit* numberEdit(const char* name, const QString& text, const QString& hint, int width = 30)
{
    auto* edit = named(new QLineEdit(text), name, hint);
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

void Tform_video::buildWindow()
{
    // Sets the Window role to silver (192,192,192); without setAutoFillBackground Qt would not
    // paint this colour behind the child widgets.
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);

    view_ = named(new VideoView, "VImageEnView1");
    ruler_ = named(new RulerBox, "VPaintBox1");
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 0);
    // The view gets stretch 1 and the side panel none, so the view takes all the spare width and
    // the 180-pixel panel keeps its size.
    top->addWidget(view_, 1);
    top->addWidget(buildSidePanel());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Only the top row stretches, so the play strip and the ruler keep their natural height when
    // the window grows taller.
    layout->addLayout(top, 1);
    layout->addWidget(buildPlayStrip());
    layout->addWidget(ruler_);

    // The timer is parented to the window so Qt deletes it with the window; it starts ticking once
    // a second as soon as the window is built, before any file is open.
    timer_ = named(new QTimer(this), "VTimer1");
    timer_->setInterval(1000);
    timer_->start();
}

QWidget* Tform_video::buildPlayStrip()
{
    playButton_ = speedButton("VPlayButton", QStringLiteral("▶"), QStringLiteral("Play"));
    pauseButton_ = speedButton("VPauseButton", QStringLiteral("❚❚"), QStringLiteral("Pause"));
    stopButton_ = speedButton("VStopButton", QStringLiteral("■"), QStringLiteral("Stop"));
    stepBackButton_ = speedButton("VStepMButton", QStringLiteral("◀|"), QStringLiteral("Backward"));
    stepForwardButton_ = speedButton("VStepPButton", QStringLiteral("|▶"), QStringLiteral("Forward"));
    // Nothing is playing yet, so only Play and the step buttons start enabled; setButtons changes
    // these three together during playback.
    pauseButton_->setEnabled(false);
    stopButton_->setEnabled(false);

    stepTime_ = named(new DecimalSpinBox, "VStepValueTime", QStringLiteral("Step (seconds)"));
    // The step in seconds runs from 0.02 to 10 in hundredths, starting at one second; the step in
    // frames runs from 1 to 1000, starting at one frame.
    stepTime_->setRange(0.02, 10);
    stepTime_->setSingleStep(0.01);
    stepTime_->setValue(1);
    stepFrame_ = named(new QSpinBox, "VStepValueFrame", QStringLiteral("Step (frames)"));
    stepFrame_->setRange(1, 1000);
    stepFrame_->setValue(1);

    gotoHours_ = numberEdit("VEdit2", QStringLiteral("0"), QStringLiteral("time position (hours/minutes/seconds)"));
    gotoMinutes_ = numberEdit("VEdit4", QStringLiteral("0"), QStringLiteral("Time position (hours/minutes/seconds)"));
    gotoSeconds_ = numberEdit("VEdit5", QStringLiteral("0"), QStringLiteral("Time position (hours/minutes/seconds)"));
    gotoFrame_ = numberEdit("VGotoFrameEdit", QStringLiteral("1"), QStringLiteral("frame position"), 98);
    gotoButton_ = speedButton("VGotoButton", QStringLiteral("Go"), QStringLiteral("jumps to a specified position"));
    gotoButton_->setFixedWidth(30);

    timeLabel_ = named(new QLabel(QStringLiteral("0:00:00 / 0:00:00")), "VTimeLabel",
                       QStringLiteral("Position / Duration"));
    timeLabel_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    captureButton_ = named(new QPushButton(QStringLiteral("Capture")), "VbtCapture",
                           QStringLiteral("Captures a current frame"));

    // Each frame-format field shares its cell with its time-format twin.
    auto* gotoFields = new QWidget;
    auto* gotoGrid = new QGridLayout(gotoFields);
    gotoGrid->setContentsMargins(0, 0, 0, 0);
    auto* hms = new QWidget;
    auto* hmsRow = new QHBoxLayout(hms);
    hmsRow->setContentsMargins(0, 0, 0, 0);
    hmsRow->setSpacing(2);
    for (QLineEdit* edit : {gotoHours_, gotoMinutes_, gotoSeconds_})
        hmsRow->addWidget(edit);
    // Only this container of the hours, minutes and seconds fields is given an object name, so it
    // is the one handle by which the three fields can be found together.
    hms->setObjectName(QStringLiteral("gotoTimeFields"));
    gotoGrid->addWidget(hms, 0, 0);
    // The frame field is added to the same cell after the time fields, so while both are shown it
    // is laid out on top of them.
    gotoGrid->addWidget(gotoFrame_, 0, 0);
    auto* stepFields = new QWidget;
    auto* stepGrid = new QGridLayout(stepFields);
    stepGrid->setContentsMargins(0, 0, 0, 0);
    stepGrid->addWidget(stepTime_, 0, 0);
    stepGrid->addWidget(stepFrame_, 0, 0);

    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(3);
    // The casts are needed because a braced list of different pointer types cannot be deduced as
    // one std::initializer_list type; the QLineEdit* lists elsewhere need none.
    for (QWidget* widget : {static_cast<QWidget*>(playButton_), static_cast<QWidget*>(pauseButton_),
                            static_cast<QWidget*>(stopButton_)})
        row->addWidget(widget);
    row->addSpacing(8);
    row->addWidget(stepBackButton_);
    row->addWidget(stepFields);
    row->addWidget(stepForwardButton_);
    row->addSpacing(8);
    row->addWidget(gotoFields);
    row->addWidget(gotoButton_);
    row->addStretch(1);
    row->addWidget(timeLabel_);
    row->addSpacing(8);
    row->addWidget(captureButton_);
    return strip;
}

QWidget* Tform_video::buildSidePanel()
{
    formatCombo_ = named(new QComboBox, "VFormatComboBox");
    // At build time the combo holds a single "Time" entry, so positionFormat starts from the time
    // format.
    formatCombo_->addItem(QStringLiteral("Time"));
    actualSizeButton_ = speedButton("VActualSizeButton", QStringLiteral("1:1"), QStringLiteral("Actual Size"));
    zoomFitButton_ = speedButton("VZoomFitButton", QStringLiteral("Fit"), QStringLiteral("Zoom Fit"));
    actualSizeButton_->setFixedWidth(30);
    zoomFitButton_->setFixedWidth(30);
    // Zoom is a percentage from 25 to 400 that moves in steps of 25 with one tick per step; the
    // label text "Zoom: 100%" matches the value of 100 set here.
    zoomBar_ = trackBar("VTrackBar2", 25, 400);
    zoomBar_->setSingleStep(25);
    zoomBar_->setPageStep(25);
    zoomBar_->setTickInterval(25);
    zoomBar_->setTickPosition(QSlider::TicksBelow);
    zoomBar_->setValue(100);
    zoomLabel_ = named(new QLabel(QStringLiteral("Zoom: 100%")), "VLabel18");
    defaultButton_ = named(new QPushButton(QStringLiteral("Default")), "VbtnDefault",
                           QStringLiteral("reset for CHANNELS and ADJUST"));

    auto* panel = new QWidget;
    // The fixed width of 180 holds every group in the column; for example the three range buttons
    // take 3×52 + 2×2 = 160 pixels.
    panel->setFixedWidth(180);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(named(new QLabel(QStringLiteral("Time Format:")), "VLabel1"));
    formatRow->addWidget(formatCombo_, 1);
    column->addLayout(formatRow);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(actualSizeButton_);
    zoomRow->addWidget(zoomFitButton_);
    zoomRow->addWidget(zoomLabel_, 1);
    column->addLayout(zoomRow);
    column->addWidget(zoomBar_);
    column->addWidget(buildChannelGroup());
    column->addWidget(buildAdjustGroup());
    column->addWidget(defaultButton_);
    column->addWidget(buildRangeGroup());
    column->addStretch(1);
    return panel;
}

QGroupBox* Tform_video::buildChannelGroup()
{
    // Each channel bar is a signed offset from -255 to 255, and 0 means no change, which is the
    // value trackBar leaves them at.
    redBar_ = trackBar("VTrackBar3", -255, 255);
    greenBar_ = trackBar("VTrackBar4", -255, 255);
    blueBar_ = trackBar("VTrackBar5", -255, 255);
    auto* group = new QGroupBox(QStringLiteral(" Channels "));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(0);
    const struct {
        QSlider* bar;
        QColor colour;
        const char* hint;
    } channels[] = {{redBar_, Qt::red, "Red"}, {greenBar_, Qt::green, "Green"}, {blueBar_, Qt::blue, "Blue"}};
    int row = 0;
    for (const auto& channel : channels) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(12, 12);
        swatch->setToolTip(QString::fromLatin1(channel.hint));
        // QColor::name gives the #rrggbb form, so Qt::red becomes "#ff0000" inside the stylesheet.
        swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;").arg(channel.colour.name()));
        grid->addWidget(swatch, row, 0);
        // The row index is used for both cells first and only then incremented, so the swatch and
        // its bar share a row.
        grid->addWidget(channel.bar, row++, 1);
    }
    return group;
}

QGroupBox* Tform_video::buildAdjustGroup()
{
    luminosityBar_ = trackBar("VTrackBar6", -255, 255);
    // Luminosity runs from -255 to 255 and contrast only from -100 to 100, so code reading these
    // bars must not assume both have the same scale.
    contrastBar_ = trackBar("VTrackBar7", -100, 100);
    auto* group = new QGroupBox(QStringLiteral(" Adjust "));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(0);
    const struct {
        QSlider* bar;
        const char* glyph;
        const char* hint;
    } bars[] = {{luminosityBar_, "☀", "Luminosity"}, {contrastBar_, "◐", "Contrast"}};
    int row = 0;
    for (const auto& bar : bars) {
        // The glyphs are multi-byte UTF-8 literals and need fromUtf8; the hints are plain ASCII,
        // so fromLatin1 is enough for them.
        auto* icon = new QLabel(QString::fromUtf8(bar.glyph));
        icon->setToolTip(QString::fromLatin1(bar.hint));
        grid->addWidget(icon, row, 0);
        grid->addWidget(bar.bar, row++, 1);
    }
    return group;
}

QGroupBox* Tform_video::buildRangeGroup()
{
    // Index 0, 1 and 2 of each name table become the hours, minutes and seconds field, in that
    // order, for the IN and OUT points.
    const char* inNames[] = {"VEdit1", "VEdit6", "VEdit7"};
    const char* outNames[] = {"VEdit8", "VEdit9", "VEdit10"};
    for (int i = 0; i < 3; ++i) {
        inTime_[i] = numberEdit(inNames[i], QStringLiteral("0"), QStringLiteral("IN point (hours/minutes/seconds)"), 28);
        outTime_[i] = numberEdit(outNames[i], QStringLiteral("0"), QStringLiteral("OUT point (hours/minutes/seconds)"), 28);
    }
    inFrame_ = numberEdit("VInFrame", QStringLiteral("1"), QStringLiteral("IN point (frame)"), 90);
    outFrame_ = numberEdit("VOutFrame", QStringLiteral("1"), QStringLiteral("OUT point (frame)"), 90);
    samplingTime_ = named(new DecimalSpinBox, "VSamplingValueTime", QStringLiteral("Sampling interval (seconds)"));
    // The sampling interval is between 0.02 and 100 seconds, shown with two decimals, or between 1
    // and 100 frames when frames are used.
    samplingTime_->setRange(0.02, 100);
    samplingTime_->setSingleStep(0.01);
    samplingTime_->setDecimals(2);
    samplingTime_->setFixedWidth(64);
    samplingFrame_ = named(new QSpinBox, "VSamplingValueFrame", QStringLiteral("Sampling interval (frames)"));
    samplingFrame_->setRange(1, 100);
    samplingFrame_->setFixedWidth(64);
    captureRangeButton_ = named(new QPushButton(QStringLiteral("Capture")), "VbtCaptureRange",
                                QStringLiteral("Captures a frames of the specified range"));
    rangeSaveButton_ = named(new QPushButton(QStringLiteral("Save")), "VbtRangeSave",
                             QStringLiteral("Saves a frames of the specified range to disk"));
    abortButton_ = named(new QPushButton(QStringLiteral("Stop")), "VbtAbort");
    // Stop stays disabled and the progress gauge stays hidden while no range run is going on.
    abortButton_->setEnabled(false);
    gauge_ = named(new QProgressBar, "VGauge1");
    gauge_->setTextVisible(false);
    gauge_->setFixedHeight(10);
    gauge_->setStyleSheet(QStringLiteral("QProgressBar { background: silver; } QProgressBar::chunk { background: navy; }"));
    gauge_->hide();

    auto* group = new QGroupBox(QStringLiteral(" selected frames "));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    // The lambda borrows grid by reference and is only called within this method; time points at a
    // three-element array of edit fields, hours first.
    const auto pointRow = [&](int row, const QString& caption, QLineEdit* const* time, QLineEdit* frame) {
        grid->addWidget(new QLabel(caption), row, 0);
        auto* fields = new QWidget;
        auto* line = new QHBoxLayout(fields);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        for (int i = 0; i < 3; ++i)
            line->addWidget(time[i]);
        grid->addWidget(fields, row, 1);
        // As in the goto fields, the frame edit is put in the same grid cell as its three time
        // fields.
        grid->addWidget(frame, row, 1);
    };
    pointRow(0, QStringLiteral("IN point"), inTime_, inFrame_);
    pointRow(1, QStringLiteral("OUT point"), outTime_, outFrame_);
    auto* sampling = new QGridLayout;
    sampling->setSpacing(2);
    sampling->addWidget(new QLabel(QStringLiteral("Sampling rate:")), 0, 0);
    sampling->addWidget(samplingTime_, 0, 1);
    sampling->addWidget(samplingFrame_, 0, 1);
    // The empty third column takes all the spare width, which keeps the label and the spin box
    // packed to the left.
    sampling->setColumnStretch(2, 1);
    grid->addLayout(sampling, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QPushButton* button : {captureRangeButton_, rangeSaveButton_, abortButton_}) {
        // A fixed width of 52 gives the three range buttons equal size and keeps their row inside
        // the fixed-width side panel.
        button->setFixedWidth(52);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The gauge spans both grid columns under the buttons, so it fills the full width of the group
    // when it is shown.
    grid->addWidget(gauge_, 4, 0, 1, 2);
    return group;
}

