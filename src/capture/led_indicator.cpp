/*
 * A small round indicator. A 300 ms timer toggles lit_ and repaints while blinking is on, and
 * paintEvent fills the circle with currentColor().
 */
#include "capture/led_indicator.h"

#include <QPainter>
#include <QTimer>

LedIndicator::LedIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, [this] {
        lit_ = !lit_;
        update();
    });
    // The widget is fixed at its size hint, so layouts never stretch the circle.
    setFixedSize(sizeHint());
}

void LedIndicator::setOffColor(const QColor& color)
{
    offColor_ = color;
    update();
}

void LedIndicator::setBlinking(bool blinking)
{
    if (blinking)
        timer_->start();
    else
        timer_->stop();
    // Both starting and stopping reset to unlit, so every blink run begins in the unlit phase.
    lit_ = false;
    update();
}

bool LedIndicator::isBlinking() const { return timer_->isActive(); }

void LedIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(currentColor());
    // The 2-pixel inset keeps the antialiased outline inside the widget.
    painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
}
