#include "gif/gif_preview.h"

#include <QMouseEvent>
#include <QPainter>

GifFrameView::GifFrameView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GifFrameView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void GifFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!image_.isNull())
        painter.drawImage(0, 0, image_);
}

void GifFrameView::mousePressEvent(QMouseEvent* event)
{
    emit pressed(event->position().toPoint());
}

GifPreviewView::GifPreviewView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GifPreviewView::advance);
}

void GifPreviewView::append(const QImage& picture, int milliseconds)
{
    pictures_.push_back({picture, milliseconds});
}

void GifPreviewView::clear()
{
    stop();
    pictures_.clear();
    current_ = -1;
    update();
}

void GifPreviewView::play()
{
    if (!pictures_.empty())
        showPicture(0);
}

void GifPreviewView::stop()
{
    timer_.stop();
}

void GifPreviewView::showPicture(int index)
{
    current_ = index;
    update();
    emit pictureShown(index);
    timer_.start(pictures_.at(static_cast<size_t>(index)).milliseconds);
}

void GifPreviewView::advance()
{
    const int next = current_ + 1;
    if (next < count())
        showPicture(next);
    else if (loop_ && count() > 0)
        showPicture(0);
}

void GifPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (current_ >= 0 && current_ < count())
        painter.drawImage(0, 0, picture(current_));
}
