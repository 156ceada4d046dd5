/*
 * Lays thumbnails out as equal-height rows in a scroll area, so row positions, hit tests and the
 * scroll range are all products of an index and rowHeight. An entry holds either a reduced picture
 * or a file path. A file's reduction is made on demand through the loader and kept in the cache,
 * and painting asks thumbnail() for each visible row. Changes to entries_ adjust selected_ so it
 * stays on its item, recompute the scroll range when the count changes, and repaint only the rows
 * affected. Shadows are composed once per picture size and reused.
 */
#include "platform/ui/thumbnail_view.h"

#include "platform/ui/thumbnail_reduction.h"

#include <algorithm>
#include <climits>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

constexpr int kMargin = 6;         // around each cell's content
constexpr int kShadow = 4;         // how far the soft shadow reaches
constexpr int kCaptionGap = 4;     // between picture box and caption
constexpr int kFrameWidth = 2;     // the selection frame
constexpr int kShadowSizesKept = 16;  // pictures of a list mostly share a size
const QColor kNavy(0, 0, 128);
// About 370 thumbnails of 200 x 112: many screens' worth in both directions.
constexpr qint64 kCacheBytes = qint64(32) << 20;

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : QAbstractScrollArea(parent), loader_([](const QString& path) { return QImage(path); }), cache_(kCacheBytes)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Sets the range for zero rows; resizeEvent recomputes it once the viewport has its size.
    updateScrollRange();
}

int ThumbnailView::rowHeight() const
{
    // Example: a 120-pixel box, a 4-pixel gap, a 16-pixel font line and 6-pixel margins above and
    // below give 152 pixels per row.
    return thumbnailSize_.height() + kCaptionGap + fontMetrics().height() + 2 * kMargin;
}

void ThumbnailView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // The content height is computed in 64 bits and capped at INT_MAX, so a very long list cannot
    // overflow the scroll bar; a list shorter than the viewport gives range 0.
    bar->setRange(0, std::max(0, int(std::min<qint64>(qint64(count()) * rowHeight() - height, INT_MAX))));
    bar->setPageStep(height);
    bar->setSingleStep(rowHeight());
}

void ThumbnailView::setThumbnailSize(const QSize& size)
{
    thumbnailSize_ = size;
    updateScrollRange();
    viewport()->update();
}

int ThumbnailView::addThumbnail(const QImage& picture, const QString& caption)
{
    insertThumbnail(count(), picture, caption);
    return count() - 1;
}

int ThumbnailView::addThumbnailFile(const QString& path, const QString& caption)
{
    // Only the path is kept; the picture is read and reduced the first time thumbnail() asks for
    // it. Appending never moves the selection, so only the new row is repainted.
    entries_.push_back({caption, path, {}});
    updateScrollRange();
    updateRow(count() - 1);
    return count() - 1;
}

void ThumbnailView::insertThumbnail(int index, const QImage& picture, const QString& caption)
{
    const int at = std::clamp(index, 0, count());
    // The picture is reduced once, here, at the current thumbnail size.
    entries_.insert(entries_.begin() + at, {caption, {}, ReduceForThumbnail(picture, thumbnailSize_)});
    // A selection at or after the insertion point moves down one with its item; -1 stays -1
    // because at is never negative.
    if (selected_ >= at)
        ++selected_;
    updateScrollRange();
    updateFrom(at);
}

void ThumbnailView::setCaption(int index, const QString& caption)
{
    if (!contains(index))
        return;
    entries_[size_t(index)].caption = caption;
    updateRow(index);
}

void ThumbnailView::moveThumbnail(int from, int to)
{
    if (!contains(from) || !contains(to))
        return;
    const auto first = entries_.begin();
    // Example: moving 1 to 3 in A B C D rotates B C D into C D B, giving A C D B; moving 3 to 1
    // rotates B C D into D B C, giving A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    // The selection stays on its thumbnail.
    if (selected_ == from)
        selected_ = to;
    else if (from < selected_ && selected_ <= to)
        --selected_;
    else if (to <= selected_ && selected_ < from)
        ++selected_;
    viewport()->update();
}

void ThumbnailView::setThumbnail(int index, const QImage& picture)
{
    if (!contains(index))
        return;
    Entry& entry = entries_[size_t(index)];
    // A file's thumbnail lives in the cache, so putting the new reduction there replaces the old
    // one; once it is evicted, the loader reads the file again.
    if (entry.source.isEmpty())
        entry.picture = ReduceForThumbnail(picture, thumbnailSize_);
    else
        cache_.put(entry.source, ReduceForThumbnail(picture, thumbnailSize_));
    updateRow(index);
}

void ThumbnailView::removeThumbnail(int index)
{
    if (!contains(index))
        return;
    if (const QString& source = entries_[size_t(index)].source; !source.isEmpty())
        cache_.remove(source);
    entries_.erase(entries_.begin() + index);
    // Example: with 5 items and item 4 selected, removing 4 leaves a count of 4, so selected_
    // becomes 3, the new last item; removing the only item turns 0 into -1.
    if (selected_ > index || selected_ == count())
        --selected_;
    updateScrollRange();
    updateFrom(index);
}

void ThumbnailView::clearThumbnails()
{
    entries_.clear();
    cache_.clear();
    selected_ = -1;
    pressed_ = -1;
    updateScrollRange();
    viewport()->update();
}

QString ThumbnailView::caption(int index) const
{
    return contains(index) ? entries_[size_t(index)].caption : QString();
}

QImage ThumbnailView::thumbnail(int index) const
{
    if (!contains(index))
        return {};
    const Entry& entry = entries_[size_t(index)];
    if (entry.source.isEmpty())
        return entry.picture;
    // The lambda runs only on a cache miss. It reads through loader_ and reduces at the current
    // size; a null read gives a null reduction, which the cache then keeps.
    return cache_.get(entry.source, [&] { return ReduceForThumbnail(loader_(entry.source), thumbnailSize_); });
}

void ThumbnailView::selectIndex(int index)
{
    select(index, false);
}

void ThumbnailView::setCurrentRow(int index)
{
    select(index, true);
}

void ThumbnailView::select(int index, bool byUser)
{
    const int wanted = contains(index) ? index : -1;
    // Selecting the same index again emits nothing but still scrolls it into view.
    if (wanted == selected_) {
        scrollToIndex(wanted);
        return;
    }
    // Both the old row and the new row are repainted so the frame moves; updateRow ignores -1.
    updateRow(selected_);
    selected_ = wanted;
    updateRow(selected_);
    scrollToIndex(selected_);
    if (byUser && selected_ >= 0)
        emit userSelected(selected_);
}

int ThumbnailView::indexAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return -1;
    // Example: with 152-pixel rows and an offset of 300, viewport y 10 gives 310 / 152, which is
    // row 2.
    const qint64 row = (qint64(point.y()) + verticalScrollBar()->value()) / rowHeight();
    return row < count() ? int(row) : -1;
}

QRect ThumbnailView::itemRect(int index) const
{
    const qint64 top = qint64(index) * rowHeight() - verticalScrollBar()->value();
    // Clamped to half the int range, so for a far-off row the top plus the height still fits in an
    // int.
    return QRect(0, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)), viewport()->width(), rowHeight());
}

void ThumbnailView::scrollToIndex(int index)
{
    if (!contains(index))
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls up to put the row at the top, or down just far enough to show its bottom; a row
    // taller than the viewport keeps its top visible.
    const int top = index * rowHeight();
    const int bottom = top + rowHeight();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(std::min(top, bottom - viewport()->height()));
}

void ThumbnailView::updateRow(int index)
{
    if (!contains(index))
        return;
    const QRect cell = itemRect(index);
    if (cell.intersects(viewport()->rect()))
        viewport()->update(cell);
}

// Rows above `index` stay as they are: adding slides below the ones on
// screen then paints nothing.
void ThumbnailView::updateFrom(int index)
{
    // The region from the row's top down to the viewport's bottom; it is empty when the row starts
    // below the viewport.
    const QRect below = viewport()->rect() & QRect(QPoint(0, itemRect(index).top()), viewport()->rect().bottomRight());
    if (!below.isEmpty())
        viewport()->update(below);
}

// What stays on screen is moved, not painted again: following the newest of
// many added frames then paints one row per frame.
void ThumbnailView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

void ThumbnailView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ThumbnailView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int height = rowHeight();
    const int offset = verticalScrollBar()->value();
    // Only rows that meet the dirty rectangle are painted; last is capped, so an area below the
    // list paints nothing.
    const int first = (dirty.top() + offset) / height;
    const int last = std::min(count() - 1, (dirty.bottom() + offset) / height);
    for (int index = first; index <= last; ++index)
        paintRow(painter, index, itemRect(index));
}

void ThumbnailView::paintRow(QPainter& painter, int index, const QRect& cell) const
{
    const QFontMetrics metrics = fontMetrics();
    const QRect box(cell.left() + (cell.width() - thumbnailSize_.width()) / 2, cell.top() + kMargin,
                    thumbnailSize_.width(), thumbnailSize_.height());
    // On a cache miss this reads and reduces the file, so the first paint of a file's row includes
    // the load.
    const QImage picture = thumbnail(index);
    if (!picture.isNull()) {
        const QRect target(box.left() + (box.width() - picture.width()) / 2,
                           box.top() + (box.height() - picture.height()) / 2, picture.width(), picture.height());
        // The shadow image starts one pixel up and to the left of the picture and reaches past it
        // on the right and at the bottom.
        painter.drawImage(target.topLeft() - QPoint(1, 1), shadowFor(picture.size()));
        painter.drawImage(target, picture);
    }
    const QRect captionRect(cell.left() + 2, box.bottom() + kCaptionGap, cell.width() - 4, metrics.height());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(entries_[size_t(index)].caption, Qt::ElideRight, captionRect.width()));
    if (index == selected_) {
        painter.setPen(QPen(kNavy, kFrameWidth));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width plus one, so the 2-pixel line lies wholly inside the cell.
        painter.drawRect(cell.adjusted(kFrameWidth / 2 + 1, kFrameWidth / 2 + 1, -kFrameWidth / 2 - 1,
                                       -kFrameWidth / 2 - 1));
    }
}

// The shadow under a picture of `size`, drawn at the picture's top left minus
// (1, 1). Painting its translucent rounded layers straight into the view cost
// more than the rest of a cell together, on every repaint; composed once into
// an image they give the same pixels.
const QImage& ThumbnailView::shadowFor(const QSize& size) const
{
    // The width in the high 32 bits and the height in the low 32 bits make one key per size.
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    if (const auto found = shadows_.constFind(key); found != shadows_.cend())
        return *found;
    // Once kShadowSizesKept sizes are held, the whole map is emptied, which bounds its memory.
    if (shadows_.size() >= kShadowSizesKept)
        shadows_.clear();
    QImage shadow(size + QSize(2 + kShadow, 2 + kShadow), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setPen(Qt::NoPen);
    // Layers of translucent black, widest and faintest first.
    for (int step = kShadow; step >= 1; --step) {
        // Alpha rises from 18 at step 4 to 48 at step 1. Each rectangle is offset by its step, so
        // the overlapping layers darken toward the picture.
        painter.setBrush(QColor(0, 0, 0, 18 + 10 * (kShadow - step)));
        painter.drawRoundedRect(QRect(QPoint(step, step), size + QSize(2, 2)), 2, 2);
    }
    return *shadows_.insert(key, shadow);
}

// A press picks the thumbnail under the mouse. A click on the thumbnail that
// was already selected (a new frame is selected by the program) is a pick
// too, reported when the button is released over it.
void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // The selection before the press is remembered so the release can tell a click on an already
    // selected row from one that changed the selection.
    selectedAtPress_ = selected_;
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    if (pressed_ >= 0)
        setCurrentRow(pressed_);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    // All four must match: the press and the release are on the same row, which was selected
    // before the press and still is. A press that changed the selection has already been reported
    // by setCurrentRow.
    if (released >= 0 && released == pressed_ && released == selectedAtPress_ && released == selected_)
        emit userSelected(released);
    pressed_ = -1;
}

// Where a key moves the selection; -1 for keys that do not move it.
int ThumbnailView::keyTarget(int key) const
{
    // An empty list gives -1, and select then finds nothing to change.
    if (count() == 0)
        return -1;
    // Page keys move by the number of whole rows that fit, at least one.
    const int rowsPerPage = std::max(1, viewport()->height() / rowHeight());
    const int last = count() - 1;
    if (selected_ < 0)
        return key == Qt::Key_End ? last : 0;
    switch (key) {
    case Qt::Key_Up: return std::max(selected_ - 1, 0);
    case Qt::Key_Down: return std::min(selected_ + 1, last);
    case Qt::Key_PageUp: return std::max(selected_ - rowsPerPage, 0);
    case Qt::Key_PageDown: return std::min(selected_ + rowsPerPage, last);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    default: return -1;
    }
}

void ThumbnailView::keyPressEvent(QKeyEvent* event)
{
    static constexpr int kMovingKeys[] = {Qt::Key_Up,     Qt::Key_Down, Qt::Key_PageUp,
                                          Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    // Any modifier other than the keypad one, or a key outside the list, goes to the base class
    // instead.
    if (event->modifiers() & ~Qt::KeypadModifier
        || std::find(std::begin(kMovingKeys), std::end(kMovingKeys), event->key()) == std::end(kMovingKeys)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    setCurrentRow(keyTarget(event->key()));
    event->accept();
}

bool ThumbnailView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    // The hint follows every tooltip event on the viewport, wherever the mouse rests, and the
    // event is consumed.
    if (hint().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint(), viewport());
    return true;
}
