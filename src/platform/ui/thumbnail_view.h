#pragma once
// A one-column list of picture thumbnails with a caption drawn beneath each,
// a soft shadow under the picture and a 2-pixel navy frame around the single
// selected item. The view keeps only the reduced pictures; those made from
// files are made when first shown and kept within a fixed memory budget, so
// the view can list tens of thousands of pictures. All rows are equally
// tall, so where a row lies is arithmetic: adding one costs the same at any
// length, and a repaint draws only the rows on screen.
#include "platform/ui/thumbnail_cache.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QSize>
#include <functional>
#include <vector>

class ThumbnailView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);

    // The box each thumbnail is fitted into (aspect ratio kept).
    void setThumbnailSize(const QSize& size);
    QSize thumbnailSize() const { return thumbnailSize_; }

    int count() const { return int(entries_.size()); }
    // Appends a thumbnail of `picture` captioned `caption`; returns its index.
    int addThumbnail(const QImage& picture, const QString& caption);
    // Appends a thumbnail of the picture file at `path`, read by the loader
    // only when the thumbnail is needed; returns its index.
    int addThumbnailFile(const QString& path, const QString& caption);
    // How picture files are read (default: any format Qt reads). A null
    // picture shows an empty box.
    void setThumbnailLoader(std::function<QImage(const QString& path)> loader) { loader_ = std::move(loader); }
    // Inserts one before thumbnail `index` (clamped to 0 … count).
    void insertThumbnail(int index, const QImage& picture, const QString& caption);
    void setCaption(int index, const QString& caption);
    // Moves thumbnail `from` to place `to`, without a selection event.
    void moveThumbnail(int from, int to);
    // Redraws thumbnail `index` from a changed picture (for a file's
    // thumbnail: the file's new picture); the caption stays.
    void setThumbnail(int index, const QImage& picture);
    // Removing the selected thumbnail selects the one that takes its place
    // (or the new last one), without a selection event.
    void removeThumbnail(int index);
    void clearThumbnails();
    QString caption(int index) const;
    QImage thumbnail(int index) const;

    // -1 when nothing is selected.
    int selectedIndex() const { return selected_; }
    // Selects without emitting userSelected (programmatic selection) and
    // scrolls the thumbnail into view.
    void selectIndex(int index);
    // Selects as the user's pick would: emits userSelected when the
    // selection changes.
    void setCurrentRow(int index);

    // The thumbnail at `point` of the viewport; -1 below the last one.
    int indexAt(const QPoint& point) const;
    // Where thumbnail `index` lies in the viewport (it may be outside it).
    QRect itemRect(int index) const;
    // Scrolls as little as needed to show thumbnail `index` whole.
    void scrollToIndex(int index);

    // The hint shown when the mouse rests on the view.
    void setHint(const QString& text) { setToolTip(text); }
    QString hint() const { return toolTip(); }

signals:
    // The user picked an item with the mouse or the keyboard.
    void userSelected(int index);

protected:
    // The hint shows wherever the mouse rests, over items or not.
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        QString caption;
        QString source;  // the picture file; empty when `picture` is kept
        QImage picture;
    };

    bool contains(int index) const { return index >= 0 && index < count(); }
    int rowHeight() const;
    void updateScrollRange();
    void updateRow(int index);
    // Repaints the rows from `index` down, as far as they are on screen.
    void updateFrom(int index);
    // Selects `index` (-1: nothing) and shows it; a user's pick is reported.
    void select(int index, bool byUser);
    int keyTarget(int key) const;
    void paintRow(QPainter& painter, int index, const QRect& cell) const;
    const QImage& shadowFor(const QSize& size) const;

    QSize thumbnailSize_{200, 120};
    std::function<QImage(const QString&)> loader_;
    std::vector<Entry> entries_;
    mutable ThumbnailCache cache_;
    mutable QHash<quint64, QImage> shadows_;  // by picture size
    int selected_ = -1;
    int pressed_ = -1;
    int selectedAtPress_ = -1;
};
