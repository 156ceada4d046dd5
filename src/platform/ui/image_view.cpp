/*
 * Implements ImageView. The picture in image_ is never changed: rebuildDisplay derives display_
 * from it through per-channel lookup tables whenever the picture, the offsets or the contrast
 * change. Painting draws display_ scaled to zoomedSize at the scrolled offset. Zoom and the scroll
 * bar values drive both coordinate maps, which the mouse handlers and the selection painter share.
 * A left-button drag records dragStart_ and updates selection_ on each move without a signal; only
 * the release goes through setSelection, which clips the rectangle and emits selectionChanged.
 */
#include "platform/ui/image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

using ChannelTable = std::array<uchar, 256>;

// Builds a 256-entry map for one channel. Each value is stretched around 128 by (100 + contrast) /
// 100, the offset is added, and the result is rounded and clamped to 0..255. With contrast 50 and
// offset 10, v = 200 gives 72 × 1.5 + 138 = 246, and v = 20 gives -162 + 138 = -24, which becomes
// 0. Contrast -100 makes the factor 0, so every value maps to 128 + offset.
ChannelTable channelTable(int offset, int contrast)
{
    ChannelTable table{};
    const double factor = (100.0 + contrast) / 100.0;
    for (int v = 0; v < 256; ++v) {
        const double value = (v - 128) * factor + 128 + offset;
        table[v] = static_cast<uchar>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
    }
    return table;
}

// Applies one table per channel, row by row, to a 32-bit picture.
QImage adjusted(const QImage& source, const std::array<int, 3>& offsets, int contrast)
{
    // RGB32 gives four bytes per pixel, so each scan line can be read as QRgb; qRgb writes an
    // opaque alpha, so the result carries no transparency.
    QImage result = source.convertToFormat(QImage::Format_RGB32);
    const ChannelTable red = channelTable(offsets[0], contrast);
    const ChannelTable green = channelTable(offsets[1], contrast);
    const ChannelTable blue = channelTable(offsets[2], contrast);
    for (int y = 0; y < result.height(); ++y) {
        // scanLine on the non-const result detaches it, so the source's shared data stays
        // untouched even when no format conversion was needed.
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgb(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)]);
        }
    }
    return result;
}

// The rectangle between two corner points, in pixels between them.
QRect spanned(const QPoint& a, const QPoint& b)
{
    // Width and height are plain differences, not +1. A click without motion gives an empty
    // rectangle, and (5,5) to (9,7) gives a 4×2 rectangle at (5,5).
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

} // namespace

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events arrive only while a button is held, so pictureMouseMoved fires
    // only during drags.
    viewport()->setMouseTracking(false);
}

void ImageView::setImage(const QImage& image)
{
    image_ = image;
    // The old selection refers to the previous picture's pixels, so it is dropped.
    selection_ = {};
    rebuildDisplay();
}

void ImageView::blank()
{
    setImage({});
}

void ImageView::setZoom(double percent)
{
    // Zoom changes only the scroll ranges and the repaint; display_ keeps its size.
    zoom_ = std::clamp(percent, 1.0, 3200.0);
    updateScrollBars();
    viewport()->update();
}

void ImageView::setBackground(const QColor& color)
{
    background_ = color;
    viewport()->update();
}

void ImageView::setSelection(const QRect& rect)
{
    // normalized flips a rectangle with a negative size, and the intersection clips it to the
    // picture; with no picture the selection becomes empty.
    selection_ = rect.normalized().intersected(image_.rect());
    viewport()->update();
    emit selectionChanged(selection_);
}

void ImageView::clearSelection()
{
    setSelection({});
}

void ImageView::setChannelOffsets(int red, int green, int blue)
{
    offsets_ = {red, green, blue};
    rebuildDisplay();
}

void ImageView::setContrast(int percent)
{
    // Offsets are not clamped here, because channelTable clamps each resulting value anyway.
    contrast_ = std::clamp(percent, -100, 100);
    rebuildDisplay();
}

void ImageView::resetDisplayAdjustments()
{
    offsets_ = {0, 0, 0};
    contrast_ = 0;
    rebuildDisplay();
}

void ImageView::rebuildDisplay()
{
    // With no adjustment, or with no picture, display_ shares image_'s data and the table pass is
    // skipped.
    const bool plain = offsets_ == std::array<int, 3>{0, 0, 0} && contrast_ == 0;
    display_ = plain || image_.isNull() ? image_ : adjusted(image_, offsets_, contrast_);
    updateScrollBars();
    viewport()->update();
}

QSize ImageView::zoomedSize() const
{
    // Rounds up, so at 33% a 10-pixel-wide picture is 4 screen pixels wide, and never 0 while it
    // has pixels.
    return QSize(static_cast<int>(std::ceil(image_.width() * zoom_ / 100.0)),
                 static_cast<int>(std::ceil(image_.height() * zoom_ / 100.0)));
}

void ImageView::updateScrollBars()
{
    const QSize content = zoomedSize();
    const QSize area = viewport()->size();
    // The range is how far the zoomed picture exceeds the viewport: 1500 pixels at 200% in an
    // 800-wide viewport gives 0..2200, and a picture that fits gets 0..0.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

QPoint ImageView::viewToPicture(const QPoint& viewPoint) const
{
    const double scale = zoom_ / 100.0;
    // floor, not truncation, keeps points left of or above the picture negative (-1 at 400% gives
    // -1). At 400% with no scroll, view x 0..3 all map to pixel 0.
    return QPoint(static_cast<int>(std::floor((viewPoint.x() + horizontalScrollBar()->value()) / scale)),
                  static_cast<int>(std::floor((viewPoint.y() + verticalScrollBar()->value()) / scale)));
}

QPoint ImageView::pictureToView(const QPoint& picturePoint) const
{
    const double scale = zoom_ / 100.0;
    // Rounds rather than floors, so a pixel corner lands on the nearest screen pixel; the drawing
    // origin and the selection frame use it.
    return QPoint(static_cast<int>(std::lround(picturePoint.x() * scale)) - horizontalScrollBar()->value(),
                  static_cast<int>(std::lround(picturePoint.y() * scale)) - verticalScrollBar()->value());
}

QPoint ImageView::clampToPicture(const QPoint& point) const
{
    // The upper bound is the width itself, not width - 1, so a drag can reach the far edge and
    // include the last column or row.
    return QPoint(std::clamp(point.x(), 0, image_.width()), std::clamp(point.y(), 0, image_.height()));
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    if (display_.isNull())
        return;
    // The origin is shifted by minus the scroll values, and drawImage scales display_ to
    // zoomedSize.
    const QRect target(pictureToView(QPoint(0, 0)), zoomedSize());
    // Smooth filtering only when shrinking; from 100% up, picture pixels stay sharp blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100.0);
    painter.drawImage(target, display_);
    paintSelection(painter);
}

void ImageView::paintSelection(QPainter& painter) const
{
    if (selection_.isEmpty())
        return;
    // Runs from the top-left corner to the corner past the bottom-right. At 200% a 3×2 selection
    // at (1,1) gives (2,2)-(8,6), and the -1 adjustment below shrinks that to the 6×4 screen
    // pixels covered.
    const QRect frame(pictureToView(selection_.topLeft()),
                      pictureToView(selection_.topLeft() + QPoint(selection_.width(), selection_.height())));
    const QRect outline = frame.adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    // A white solid line under a black dashed one: the dash gaps show white, so the frame stays
    // visible on any picture.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(outline);
    // Grips: size 3, black outline, white face.
    painter.setPen(QPen(Qt::black, 1));
    for (const QPoint& corner : {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight(),
                                 QPoint(outline.center().x(), outline.top()),
                                 QPoint(outline.center().x(), outline.bottom()),
                                 QPoint(outline.left(), outline.center().y()),
                                 QPoint(outline.right(), outline.center().y())}) {
        // Each grip is a 7×7 square centred on its point; the border rectangle is shrunk by one so
        // it lands on the square's outermost pixels.
        const QRect grip(corner - QPoint(3, 3), QSize(7, 7));
        painter.fillRect(grip, Qt::white);
        painter.drawRect(grip.adjusted(0, 0, -1, -1));
    }
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The base handler runs first; then the ranges and page steps follow the new viewport size.
    updateScrollBars();
}

void ImageView::scrollContentsBy(int, int)
{
    // paintEvent reads the scroll values itself, so a full repaint is all a scroll needs; dx and
    // dy go unused.
    viewport()->update();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    // Clamped before signalling, so listeners get a picture coordinate for any button, even on a
    // press in the margin.
    const QPoint point = clampToPicture(viewToPicture(event->position().toPoint()));
    emit pictureMousePressed(point);
    if (event->button() != Qt::LeftButton || !selectionEnabled_ || image_.isNull())
        return;
    dragging_ = true;
    dragStart_ = point;
    // Cleared without a signal; selectionChanged comes only on release.
    selection_ = {};
    viewport()->update();
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = clampToPicture(viewToPicture(event->position().toPoint()));
    emit pictureMouseMoved(point);
    if (!dragging_)
        return;
    // Set directly during the drag, so no signal is emitted per move.
    selection_ = spanned(dragStart_, point);
    viewport()->update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = clampToPicture(viewToPicture(event->position().toPoint()));
    emit pictureMouseReleased(point);
    if (!dragging_)
        return;
    dragging_ = false;
    // Goes through setSelection, so the final rectangle is normalized, clipped and announced once;
    // a click without motion announces an empty selection.
    setSelection(spanned(dragStart_, point));
}
