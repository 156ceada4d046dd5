/*
 * Draws the DVD picture scaled by the zoom percentage and centred, and undoes that same scaling
 * and centring in DvdViewToNative to turn a pointer position into a point of the stored picture.
 * Mouse moves and presses go through that function and are emitted only when they land on the
 * picture.
 */
#include "video/dvd_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QSize zoomed(QSize size, int zoomPercent)
{
    // The product is taken in 64 bits so large sizes times large percentages cannot overflow int;
    // for example, 720 wide at 150% gives 1080.
    return QSize(int(int64_t(size.width()) * zoomPercent / 100), int(int64_t(size.height()) * zoomPercent / 100));
}

} // namespace

std::optional<QPoint> DvdViewToNative(QPoint viewPoint, QSize viewSize, QSize pictureSize, int zoomPercent,
                                      QSize nativeSize)
{
    const QSize shown = zoomed(pictureSize, zoomPercent);
    if (shown.isEmpty() || nativeSize.isEmpty())
        return std::nullopt;
    // When the zoomed picture is larger than the view, the origin is negative, which matches the
    // placement paintEvent uses.
    const QPoint origin((viewSize.width() - shown.width()) / 2, (viewSize.height() - shown.height()) / 2);
    const QPoint inside = viewPoint - origin;
    if (inside.x() < 0 || inside.y() < 0 || inside.x() >= shown.width() || inside.y() >= shown.height())
        return std::nullopt;
    // This scales to the native size rather than the picture's own size. A 1024 x 576 display
    // picture standing for 720 x 576 at 100% maps inside x 512 to 512 * 720 / 1024 = 360.
    return QPoint(int(int64_t(inside.x()) * nativeSize.width() / shown.width()),
                  int(int64_t(inside.y()) * nativeSize.height() / shown.height()));
}

DvdView::DvdView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void DvdView::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void DvdView::setZoom(int percent)
{
    // Zoom is kept at least 1, so a positive picture size never zooms to an empty one.
    zoom_ = std::max(percent, 1);
    update();
}

QSize DvdView::shownSize() const { return zoomed(picture_.size(), zoom_); }

void DvdView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::gray);
    if (picture_.isNull())
        return;
    const QSize size = shownSize();
    // Smoothing is used only when the picture is shrunk; at 100% and above, pixels are repeated as
    // they are.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), picture_);
}

std::optional<QPoint> DvdView::nativeAt(QPoint viewPoint) const
{
    return DvdViewToNative(viewPoint, size(), picture_.size(), zoom_, nativeSize_);
}

void DvdView::mouseMoveEvent(QMouseEvent* event)
{
    if (const std::optional<QPoint> point = nativeAt(event->position().toPoint()))
        emit pointed(*point);
}

void DvdView::mousePressEvent(QMouseEvent* event)
{
    // The view takes focus on a press, so later key presses start here. The view has no key
    // handler of its own, so they pass on to the DVD window.
    setFocus();
    if (const std::optional<QPoint> point = nativeAt(event->position().toPoint()))
        emit pressed(*point);
}
