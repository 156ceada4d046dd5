#include "video/video_view.h"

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
    return std::min(100.0 * width() / picture_.width(), 100.0 * height() / picture_.height());
}

void VideoView::setAdjustment(const DisplayAdjustment& adjustment)
{
    adjustment_ = adjustment;
    shown_ = AdjustForDisplay(picture_, adjustment_);
    update();
}

void VideoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::gray);
    if (shown_.isNull())
        return;
    const QSize size(int(shown_.width() * zoom_ / 100.0), int(shown_.height() * zoom_ / 100.0));
    const QPoint origin(std::max(0, (width() - size.width()) / 2), std::max(0, (height() - size.height()) / 2));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100.0);
    painter.drawImage(QRect(origin, size), shown_);
}

void VideoView::mousePressEvent(QMouseEvent*)
{
    emit pressed();
}
