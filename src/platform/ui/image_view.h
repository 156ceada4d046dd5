#pragma once
// A single-picture view: the picture is drawn from the top-left corner at a
// zoom in percent on a grey background, with scroll bars when it does not fit.
// The user can draw a selection rectangle with the mouse; it is kept in
// picture pixels. Channel offsets and contrast change only what is shown,
// never the picture itself (live previews of the editor use them).
#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <array>

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Removes the picture; only the background shows.
    void blank();

    // 100 = one screen pixel per picture pixel.
    void setZoom(double percent);
    double zoom() const { return zoom_; }

    void setBackground(const QColor& color);
    QColor background() const { return background_; }

    void setSelectionEnabled(bool enabled) { selectionEnabled_ = enabled; }
    // The selection in picture pixels; empty when there is none.
    QRect selection() const { return selection_; }
    void setSelection(const QRect& rect);
    void clearSelection();

    // Display-only adjustments: added to each channel (-255..255) and a
    // contrast in percent (-100..100) around mid-grey.
    void setChannelOffsets(int red, int green, int blue);
    void setContrast(int percent);
    void resetDisplayAdjustments();
    // What is drawn for the picture (the picture with the adjustments).
    const QImage& displayedImage() const { return display_; }

    // Coordinate mapping between the viewport and the picture.
    QPoint viewToPicture(const QPoint& viewPoint) const;
    QPoint pictureToView(const QPoint& picturePoint) const;

signals:
    void selectionChanged(const QRect& selection);
    void pictureMousePressed(const QPoint& picturePoint);
    void pictureMouseMoved(const QPoint& picturePoint);
    void pictureMouseReleased(const QPoint& picturePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize zoomedSize() const;
    void updateScrollBars();
    void rebuildDisplay();
    QPoint clampToPicture(const QPoint& point) const;
    void paintSelection(QPainter& painter) const;

    QImage image_;
    QImage display_;
    double zoom_ = 100.0;
    QColor background_ = QColor(128, 128, 128);
    std::array<int, 3> offsets_{0, 0, 0};
    int contrast_ = 0;
    bool selectionEnabled_ = true;
    bool dragging_ = false;
    QPoint dragStart_;
    QRect selection_;
};
