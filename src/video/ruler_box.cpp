/*
 * Paints the ruler from the State the window last set: setState stores it and schedules a repaint,
 * and paintEvent asks LayoutRuler and MarkerX for every position, so the box keeps no geometry of
 * its own. Mouse events only pass their points on; the window decides whether they seek.
 */
#include "video/ruler_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

RulerBox::RulerBox(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kRulerHeight);
    // paintEvent fills the whole rect first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerBox::setState(const State& state)
{
    state_ = state;
    update();
}

int RulerBox::markerX() const
{
    return MarkerX(state_.markerPosition, state_.duration, width());
}

void RulerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    if (!state_.opened)
        return;
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(kRulerMargin, kRulerLineY, width() - kRulerMargin, kRulerLineY);
    const RulerLayout layout = LayoutRuler(width(), state_.duration, state_.format, state_.frameCount);
    painter.setPen(QPen(Qt::black, 1));
    for (const int x : layout.majorTicks)
        painter.drawLine(x, 17, x, 24);
    for (const int x : layout.minorTicks)
        painter.drawLine(x, 20, x, 24);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    // Each label is drawn left-aligned in a 60x12 box starting at its tick's x.
    for (const RulerLabel& label : layout.labels)
        painter.drawText(QRect(label.x, 3, 60, 12), Qt::AlignLeft | Qt::AlignTop, label.text);

    // The marker is drawn inverted so it stays visible on ticks and labels.
    const int x = markerX();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(Qt::NoBrush);
    // A triangle with its tip at (x, 26), just under the ruler line, and an 8-pixel base at y 34.
    painter.drawPolygon(QPolygon({QPoint(x, 26), QPoint(x + 4, 34), QPoint(x - 4, 34)}));
}

void RulerBox::mousePressEvent(QMouseEvent* event)
{
    emit pressedAt(event->position().toPoint());
}

void RulerBox::mouseMoveEvent(QMouseEvent* event)
{
    emit movedTo(event->position().toPoint());
}

void RulerBox::mouseReleaseEvent(QMouseEvent*)
{
    emit released();
}
