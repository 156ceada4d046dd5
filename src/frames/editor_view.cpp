/*
 * Implements the zoomable preview as a canvas widget inside the scroll area. EditorView keeps no
 * state of its own; it forwards picture, zoom and selection to the canvas. The canvas sizes itself
 * to the zoomed picture, paints it with the selection frame, and turns mouse drags into a
 * selection in picture pixels. Presses, moves and releases are re-emitted as the view's signals.
 */
#include "frames/editor_view.h"

#include <QMouseEvent>
#include <QPainter>

// The fields are public so EditorView can set them directly. Every change must be followed by
// updateSize or update for it to show.
class EditorCanvas : public QWidget {
public:
    explicit EditorCanvas(EditorView* view) : QWidget(view), view_(view) { setMouseTracking(false); }

    QImage picture;
    int zoom = 100;
    bool selecting = false;
    QRect selection; // picture pixels

    void updateSize()
    {
        // At zoom 150, a 200x100 picture becomes 300x150. The canvas is never smaller than 1x1,
        // even with no picture.
        const QSize size = picture.isNull() ? QSize(0, 0) : picture.size() * zoom / 100;
        resize(size.expandedTo(QSize(1, 1)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), EditorView::background());
        if (picture.isNull())
            return;
        painter.drawImage(QRect(QPoint(0, 0), picture.size() * zoom / 100), picture);
        if (selection.isEmpty())
            return;
        // The inclusive bottom-right is pushed one pixel out before zooming and pulled back after.
        // At zoom 200, pixels (1,1)..(2,2) span view (2,2)..(5,5), which covers both zoomed
        // pixels.
        const QRect shown(toView(selection.topLeft()), toView(selection.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
        // A solid white frame is drawn under a dashed black one, so the outline shows on light and
        // dark pictures alike.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(shown);
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(shown);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The anchor is recorded on every press. Only in selecting mode is the old selection
        // cleared, and the signal is emitted either way.
        anchor_ = toPicture(event->position().toPoint());
        if (selecting) {
            selection = QRect();
            update();
        }
        emit view_->mousePressed();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (selecting && !picture.isNull()) {
            // Normalizing lets a drag go up or left of the anchor, and the result is clamped to
            // the picture.
            selection = QRect(anchor_, toPicture(event->position().toPoint())).normalized().intersected(picture.rect());
            update();
        }
        emit view_->mouseMoved();
    }

    void mouseReleaseEvent(QMouseEvent*) override { emit view_->mouseReleased(); }

private:
    // Whole picture pixels under a view point (zoomed pixels map down).
    QPoint toPicture(QPoint point) const { return {point.x() * 100 / zoom, point.y() * 100 / zoom}; }
    // Rounds down like toPicture; at zoom 50, picture pixel 3 maps to view pixel 1.
    QPoint toView(QPoint point) const { return {point.x() * zoom / 100, point.y() * zoom / 100}; }

    EditorView* view_;
    QPoint anchor_;
};

EditorView::EditorView(QWidget* parent) : QScrollArea(parent), canvas_(new EditorCanvas(this))
{
    setObjectName(QStringLiteral("FrameEditor"));
    setBackgroundRole(QPalette::Dark);
    QPalette shade = palette();
    shade.setColor(QPalette::Dark, background());
    setPalette(shade);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(canvas_);
    canvas_->updateSize();
}

void EditorView::setPicture(const QImage& picture)
{
    canvas_->picture = picture;
    canvas_->updateSize();
}

const QImage& EditorView::picture() const { return canvas_->picture; }

void EditorView::blank()
{
    canvas_->picture = QImage();
    // Unlike setPicture, blank also drops the selection.
    canvas_->selection = QRect();
    canvas_->updateSize();
}

void EditorView::setZoom(int percent)
{
    // Zoom is clamped to at least 1 percent so toPicture never divides by zero.
    canvas_->zoom = std::max(1, percent);
    canvas_->updateSize();
}

int EditorView::zoom() const { return canvas_->zoom; }

void EditorView::setSelecting(bool on) { canvas_->selecting = on; }
bool EditorView::selecting() const { return canvas_->selecting; }
bool EditorView::hasSelection() const { return !canvas_->selection.isEmpty(); }
QRect EditorView::selection() const { return canvas_->selection; }

void EditorView::setSelection(const QRect& rect)
{
    // The rectangle is stored as given. Only mouse drags clamp it to the picture.
    canvas_->selection = rect;
    canvas_->update();
}

void EditorView::clearSelection() { setSelection(QRect()); }
