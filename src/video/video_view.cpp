/*
 * Keeps the source picture and an adjusted copy: setPicture and setAdjustment both rebuild shown_
 * through AdjustForDisplay, and only shown_ is painted. Zoom and pan place it at paint time, with
 * the pan bounded against the current sizes. Mouse handling tells a click, reported by pressed(),
 * from a drag that moves the pan.
 */
#include "video/video_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

VideoView::VideoView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
}

void VideoView::setPicture(const QImage& picture)
{
    picture_ = picture;
    shown_ = AdjustForDisplay(picture_, adjustment_);
    update();
}

void VideoView::setZoom(double percent)
{
    zoom_ = std::max(percent, 1.0);
    update();
}

double VideoView::fitZoom() const
{
    if (picture_.isNull())
        return 100.0;
    // The smaller ratio wins: a 1920x1080 picture in a 640x480 view gives min(33.3, 44.4) = 33.3%.
    return std::min(100.0 * width() / picture_.width(), 100.0 * height() / picture_.height());
}

void VideoView::setAdjustment(const DisplayAdjustment& adjustment)
{
    adjustment_ = adjustment;
    shown_ = AdjustForDisplay(picture_, adjustment_);
    update();
}

void VideoView::setBackground(const QColor& color)
{
    background_ = color;
    update();
}

QSize VideoView::shownSize() const
{
    return QSize(int(shown_.width() * zoom_ / 100.0), int(shown_.height() * zoom_ / 100.0));
}

QPoint VideoView::boundedPan(QPoint pan) const
{
    const QSize size = shownSize();
    // The pan may reach half the overflow on each side: a picture shown 1000 wide in a 600-wide
    // view allows ±200, and a picture that fits gets 0 and stays centred.
    const int spareX = std::max(0, (size.width() - width()) / 2);
    const int spareY = std::max(0, (size.height() - height()) / 2);
    return QPoint(std::clamp(pan.x(), -spareX, spareX), std::clamp(pan.y(), -spareY, spareY));
}

void VideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (shown_.isNull())
        return;
    const QSize size = shownSize();
    // The pan is bounded again here, so a stored pan that a resize or a zoom change left too large
    // still draws within range.
    const QPoint origin = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2) + boundedPan(pan_);
    // Smoothing is used only when the picture is shrunk.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100.0);
    painter.drawImage(QRect(origin, size), shown_);
}

// A press and release on the spot is a click (the video window plays or
// pauses); a drag moves a zoomed picture that does not fit.
void VideoView::mousePressEvent(QMouseEvent* event)
{
    pressedHere_ = event->button() == Qt::LeftButton;
    dragging_ = false;
    dragStart_ = event->position().toPoint();
    panAtDragStart_ = boundedPan(pan_);
}

void VideoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedHere_)
        return;
    const QPoint moved = event->position().toPoint() - dragStart_;
    // A drag begins only past the platform's drag distance; once begun, every move counts, even
    // back inside that distance.
    if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    pan_ = boundedPan(panAtDragStart_ + moved);
    update();
}

void VideoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedHere_ || event->button() != Qt::LeftButton)
        return;
    pressedHere_ = false;
    if (!dragging_)
        emit pressed();
    dragging_ = false;
}
