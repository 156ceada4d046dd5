#pragma once
// A one-column list of picture thumbnails with a caption drawn beneath each,
// a soft shadow under the picture and a 2-pixel navy frame around the single
// selected item. The view keeps only the reduced pictures; those made from
// files are made when first shown and kept within a fixed memory budget, so
// the view can list tens of thousands of pictures.
#include "platform/ui/thumbnail_cache.h"

#include <QImage>
#include <QListWidget>
#include <QSize>
#include <functional>

class ThumbnailView : public QListWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);

    // The box each thumbnail is fitted into (aspect ratio kept).
    void setThumbnailSize(const QSize& size);
    QSize thumbnailSize() const { return thumbnailSize_; }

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
    void removeThumbnail(int index);
    void clearThumbnails();
    QString caption(int index) const;
    QImage thumbnail(int index) const;

    // -1 when nothing is selected.
    int selectedIndex() const;
    // Selects without emitting userSelected (programmatic selection).
    void selectIndex(int index);

    // The hint shown when the mouse rests on the view.
    void setHint(const QString& text) { setToolTip(text); }
    QString hint() const { return toolTip(); }

signals:
    // The user picked an item with the mouse or the keyboard.
    void userSelected(int index);

protected:
    // The hint shows wherever the mouse rests, over items or not.
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage reduced(const QImage& picture) const;
    QString sourceOf(int index) const;
    void onSelectionChanged();
    void onItemClicked(QListWidgetItem* clicked);

    QSize thumbnailSize_{200, 120};
    std::function<QImage(const QString&)> loader_;
    mutable ThumbnailCache cache_;
    bool selectingInCode_ = false;
    int selectedAtPress_ = -1;
};
