// The DVD window's controls and their places; behaviour is in dvd_window.cpp.
#include "video/dvd_view.h"
#include "video/dvd_window.h"
#include "platform/ui/named.h"
#include "platform/ui/minimum_size.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed height of the control strip under the picture.
constexpr int kStripHeight = 36;

template <typename Widget>
Widget* control(Widget* widget, const char* name, const QString& hint = {})
{
    named(widget, name, hint);
    // Arrows and Enter belong to the disc's menus, not to moving between controls.
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

QPushButton* button(const char* name, const QString& caption, const QString& hint = {})
{
    auto* made = control(new QPushButton(caption), name, hint);
    // Every text button has the same fixed size, so the strip's width does not depend on captions.
    made->setFixedSize(64, 26);
    return made;
}

} // namespace

void TfDVD::buildWindow()
{
    setObjectName(QStringLiteral("fDVD"));
    setWindowTitle(QStringLiteral("DVD"));
    // The window starts at the same 720 x 570 that KeepMinimumSize is given.
    resize(720, 570);
    KeepMinimumSize(*this, 720, 570);

    view_ = new DvdView;
    view_->setObjectName(QStringLiteral("ImageEnView1"));

    captureButton_ = button("btCapture", QStringLiteral("Capture"), QStringLiteral("Captures a current frame"));
    openButton_ = button("btOpen", QStringLiteral("Open"));
    playButton_ = button("btPlay", QStringLiteral("Play"));
    pauseButton_ = button("btPause", QStringLiteral("Pause"));
    stopButton_ = button("btStop", QStringLiteral("Stop"));
    menuButton_ = button("btMenu", QStringLiteral("Menu"));
    zoomLabel_ = control(new QLabel(QStringLiteral("Zoom (100%)")), "Label2");
    zoomBar_ = control(new QSlider(Qt::Horizontal), "TrackBar1");
    // Zoom runs from 25% to 400% in steps of 25. setValue(100) runs before connectControls, so it
    // reaches no slot, which is why the label's "100%" text is set by hand above.
    zoomBar_->setRange(25, 400);
    zoomBar_->setSingleStep(25);
    zoomBar_->setPageStep(25);
    zoomBar_->setTickInterval(25);
    zoomBar_->setTickPosition(QSlider::TicksBelow);
    zoomBar_->setValue(100);
    zoomBar_->setFixedWidth(140);
    actualSizeButton_ = control(new QToolButton, "btActualSize", QStringLiteral("Actual Size"));
    actualSizeButton_->setText(QStringLiteral("1:1"));
    actualSizeButton_->setAutoRaise(true);

    auto* strip = new QWidget;
    strip->setFixedHeight(kStripHeight);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 4, 6, 4);
    // The six buttons sit at the left; the stretch after them pushes the zoom label, bar and 1:1
    // button to the right edge.
    for (QWidget* control : std::initializer_list<QWidget*>{captureButton_, openButton_, playButton_, pauseButton_,
                                                            stopButton_, menuButton_})
        row->addWidget(control);
    row->addStretch(1);
    row->addWidget(zoomLabel_);
    row->addWidget(zoomBar_);
    row->addWidget(actualSizeButton_);

    auto* column = new QVBoxLayout(this);
    // No margins or spacing, and the view's stretch of 1, give all extra height to the picture
    // while the strip keeps its fixed height.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(view_, 1);
    column->addWidget(strip);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // A 500 ms interval; the constructor starts the timer only after connectControls, so every
    // tick reaches Timer1Timer.
    timer_->setInterval(500);
}
