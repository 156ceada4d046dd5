#include "platform/ui/thumbnail_view.h"

#include "platform/ui/thumbnail_reduction.h"

#include <algorithm>

#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QStyledItemDelegate>

namespace {

constexpr int kMargin = 6;         // around each cell's content
constexpr int kShadow = 4;         // how far the soft shadow reaches
constexpr int kCaptionGap = 4;     // between picture box and caption
constexpr int kFrameWidth = 2;     // the selection frame
constexpr int kShadowSizesKept = 16;  // pictures of a list mostly share a size
const QColor kNavy(0, 0, 128);
// About 370 thumbnails of 200 x 112: many screens' worth in both directions.
constexpr qint64 kCacheBytes = qint64(32) << 20;
// Items made from files keep the file's path here instead of a picture.
constexpr int kSourceRole = Qt::UserRole + 1;

class ThumbnailDelegate final : public QStyledItemDelegate {
public:
    explicit ThumbnailDelegate(ThumbnailView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QSize box = view_->thumbnailSize();
        return QSize(box.width() + kMargin,
                     box.height() + kCaptionGap + option.fontMetrics.height() + 2 * kMargin);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect cell = option.rect;
        const QSize boxSize = view_->thumbnailSize();
        const QRect box(cell.left() + (cell.width() - boxSize.width()) / 2, cell.top() + kMargin, boxSize.width(),
                        boxSize.height());
        const QImage picture = view_->thumbnail(index.row());
        if (!picture.isNull()) {
            const QRect target(box.left() + (box.width() - picture.width()) / 2,
                               box.top() + (box.height() - picture.height()) / 2, picture.width(), picture.height());
            painter->drawImage(target.topLeft() - QPoint(1, 1), shadowFor(picture.size()));
            painter->drawImage(target, picture);
        }
        const QRect captionRect(cell.left() + 2, box.bottom() + kCaptionGap, cell.width() - 4,
                                option.fontMetrics.height());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        captionRect.width()));
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(kNavy, kFrameWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(cell.adjusted(kFrameWidth / 2 + 1, kFrameWidth / 2 + 1, -kFrameWidth / 2 - 1,
                                            -kFrameWidth / 2 - 1));
        }
        painter->restore();
    }

private:
    // The shadow under a picture of `size`, drawn at the picture's top left
    // minus (1, 1). Painting its translucent rounded layers straight into the
    // view cost more than the rest of a cell together, on every repaint;
    // composed once into an image they give the same pixels.
    const QImage& shadowFor(const QSize& size) const
    {
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        if (const auto found = shadows_.constFind(key); found != shadows_.cend())
            return *found;
        if (shadows_.size() >= kShadowSizesKept)
            shadows_.clear();
        QImage shadow(size + QSize(2 + kShadow, 2 + kShadow), QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter painter(&shadow);
        painter.setPen(Qt::NoPen);
        // Layers of translucent black, widest and faintest first.
        for (int step = kShadow; step >= 1; --step) {
            painter.setBrush(QColor(0, 0, 0, 18 + 10 * (kShadow - step)));
            painter.drawRoundedRect(QRect(QPoint(step, step), size + QSize(2, 2)), 2, 2);
        }
        return *shadows_.insert(key, shadow);
    }

    ThumbnailView* view_;
    mutable QHash<quint64, QImage> shadows_;  // by picture size
};

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : QListWidget(parent), loader_([](const QString& path) { return QImage(path); }), cache_(kCacheBytes)
{
    setItemDelegate(new ThumbnailDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::StyledPanel);
    connect(this, &QListWidget::itemSelectionChanged, this, &ThumbnailView::onSelectionChanged);
    connect(this, &QListWidget::itemClicked, this, &ThumbnailView::onItemClicked);
}

void ThumbnailView::setThumbnailSize(const QSize& size)
{
    thumbnailSize_ = size;
    doItemsLayout();
}

QImage ThumbnailView::reduced(const QImage& picture) const
{
    return ReduceForThumbnail(picture, thumbnailSize_);
}

int ThumbnailView::addThumbnail(const QImage& picture, const QString& caption)
{
    insertThumbnail(count(), picture, caption);
    return count() - 1;
}

int ThumbnailView::addThumbnailFile(const QString& path, const QString& caption)
{
    auto* item = new QListWidgetItem(caption);
    item->setData(kSourceRole, path);
    item->setToolTip(QString());
    addItem(item);  // the view owns the item
    return count() - 1;
}

QString ThumbnailView::sourceOf(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(kSourceRole).toString() : QString();
}

void ThumbnailView::insertThumbnail(int index, const QImage& picture, const QString& caption)
{
    auto* item = new QListWidgetItem(caption);
    item->setData(Qt::DecorationRole, reduced(picture));
    item->setToolTip(QString());
    insertItem(std::clamp(index, 0, count()), item);  // the view owns the item
}

void ThumbnailView::setCaption(int index, const QString& caption)
{
    if (QListWidgetItem* target = item(index))
        target->setText(caption);
}

void ThumbnailView::moveThumbnail(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return;
    const bool wasInCode = selectingInCode_;
    selectingInCode_ = true;
    insertItem(to, takeItem(from));
    selectingInCode_ = wasInCode;
}

void ThumbnailView::setThumbnail(int index, const QImage& picture)
{
    QListWidgetItem* target = item(index);
    if (!target)
        return;
    if (const QString source = sourceOf(index); !source.isEmpty()) {
        cache_.put(source, reduced(picture));
        update(indexFromItem(target));
        return;
    }
    target->setData(Qt::DecorationRole, reduced(picture));
}

void ThumbnailView::removeThumbnail(int index)
{
    if (const QString source = sourceOf(index); !source.isEmpty())
        cache_.remove(source);
    const bool wasInCode = selectingInCode_;
    selectingInCode_ = true;
    delete takeItem(index);
    selectingInCode_ = wasInCode;
}

void ThumbnailView::clearThumbnails()
{
    const bool wasInCode = selectingInCode_;
    selectingInCode_ = true;
    clear();
    cache_.clear();
    selectingInCode_ = wasInCode;
}

QString ThumbnailView::caption(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

QImage ThumbnailView::thumbnail(int index) const
{
    const QListWidgetItem* entry = item(index);
    if (!entry)
        return {};
    const QString source = entry->data(kSourceRole).toString();
    if (source.isEmpty())
        return entry->data(Qt::DecorationRole).value<QImage>();
    return cache_.get(source, [&] { return reduced(loader_(source)); });
}

int ThumbnailView::selectedIndex() const
{
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.constFirst());
}

void ThumbnailView::selectIndex(int index)
{
    const bool wasInCode = selectingInCode_;
    selectingInCode_ = true;
    if (index < 0 || index >= count()) {
        clearSelection();
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(index));
    }
    selectingInCode_ = wasInCode;
}

void ThumbnailView::onSelectionChanged()
{
    if (selectingInCode_)
        return;
    const int index = selectedIndex();
    if (index >= 0)
        emit userSelected(index);
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    selectedAtPress_ = selectedIndex();
    QListWidget::mousePressEvent(event);
}

// A click on the thumbnail that was already selected (a new frame is selected
// by the program) is a pick too: the selection does not change, so
// onSelectionChanged would not report it.
void ThumbnailView::onItemClicked(QListWidgetItem* clicked)
{
    const int index = row(clicked);
    if (index >= 0 && index == selectedAtPress_ && index == selectedIndex())
        emit userSelected(index);
}

bool ThumbnailView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    if (hint().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint(), viewport());
    return true;
}
