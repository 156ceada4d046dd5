/*
 * Shows GIF frames on the GIF page, either one composed frame at a time or played in sequence.
 * GifFrameView holds one image, paints it at the top-left corner and reports mouse presses in its
 * own coordinates. GifPreviewView keeps a list of pictures, each with its own display time, and
 * uses a single-shot timer: each picture restarts the timer with its own time, and the timeout
 * moves to the next picture. GifLowerPages owns one view of each kind and switches between the two
 * pages, so the preview must be started, filled with append and then played.
 */
#include "gif/gif_preview.h"

#include <QMouseEvent>
#include <QPainter>

// Example: canvas 600 x 200, screen 1920 x 1080, window 800 x 480 gives 860 x 535, because each
// grown side still fits the screen and is larger than the current side.
QSize GrownWindowSize(QSize window, QSize screen, QSize canvas)
{
    const int h = canvas.height();
    const int w = canvas.width();
    if (h > 165 && h + 335 < screen.height() && window.height() < h + 335)
        window.setHeight(h + 335);
    if (w > 540 && w + 260 < screen.width() && window.width() < w + 260)
        window.setWidth(w + 260);
    return window;
}

GifFrameView::GifFrameView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills its whole rectangle itself, so Qt does not need to clear the widget first.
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
    // The image is drawn at (0, 0), so widget coordinates are also picture coordinates.
    emit pressed(event->position().toPoint());
}

GifPreviewView::GifPreviewView(QWidget* parent) : QWidget(parent)
{
    // Qt fills the background, because paintEvent draws only the picture.
    setAutoFillBackground(true);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    // Single-shot because showPicture restarts the timer with each picture's own time.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GifPreviewView::advance);
}

void GifPreviewView::append(const QImage& picture, int milliseconds)
{
    // Appending neither repaints nor starts playing.
    pictures_.push_back({picture, milliseconds});
}

void GifPreviewView::clear()
{
    stop();
    pictures_.clear();
    // -1 means no picture, so paintEvent draws nothing.
    current_ = -1;
    update();
}

void GifPreviewView::play()
{
    // Always restarts from the first picture, even while playing; an empty list does nothing.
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
    // The timer starts after the signal is sent; at() throws for an index outside the list.
    timer_.start(pictures_.at(static_cast<size_t>(index)).milliseconds);
}

void GifPreviewView::advance()
{
    const int next = current_ + 1;
    // At the end with looping off, the timer is not restarted, so playing() turns false and the
    // last picture stays.
    if (next < count())
        showPicture(next);
    else if (loop_ && count() > 0)
        showPicture(0);
}

void GifPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The range check covers a list that was cleared after current_ was set.
    if (current_ >= 0 && current_ < count())
        painter.drawImage(0, 0, picture(current_));
}

GifLowerPages::GifLowerPages(QWidget* parent)
    : QStackedWidget(parent), viewTab_(new QWidget), previewTab_(new QWidget), view_(new GifFrameView(viewTab_)),
      preview_(new GifPreviewView(previewTab_))
{
    setObjectName(QStringLiteral("PageControl3"));
    viewTab_->setObjectName(QStringLiteral("GIFframeViewTab"));
    previewTab_->setObjectName(QStringLiteral("GIFpreviewTab"));
    view_->setObjectName(QStringLiteral("GIFview"));
    // Both views stay hidden until showFrame or playPreview.
    view_->hide();
    preview_->setObjectName(QStringLiteral("GIFpreview"));
    preview_->hide();
    addWidget(viewTab_);
    addWidget(previewTab_);
}

void GifLowerPages::showFrame(const QImage& composed, QSize canvas)
{
    view_->resize(canvas);
    view_->setImage(composed);
    // Centres horizontally only and keeps y; a view as wide as its page or wider stays where it
    // was.
    if (view_->width() < viewTab_->width())
        view_->move((viewTab_->width() - view_->width()) / 2, view_->y());
    view_->show();
}

void GifLowerPages::blankFrame()
{
    view_->setImage(QImage());
    view_->resize(0, 0);
}

void GifLowerPages::stopPreview()
{
    setCurrentWidget(viewTab_);
    preview_->hide();
    preview_->clear();
}

void GifLowerPages::startPreview(QSize canvas)
{
    setCurrentWidget(previewTab_);
    preview_->clear();
    // Example: a 400-wide page and a 200-wide canvas put the preview at x = 100; a wider canvas
    // gives a negative x.
    preview_->setGeometry((previewTab_->width() - canvas.width()) / 2, 0, canvas.width(), canvas.height());
}

void GifLowerPages::playPreview()
{
    preview_->show();
    // clear() does not reset looping, so it stays on after the first play.
    preview_->setLoop(true);
    preview_->play();
}
