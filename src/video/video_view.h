#pragma once
// The picture view of the video windows: the current frame on a grey ground,
// zoomed, painted through the display adjustment. No scroll bars.
#include "video/display_adjust.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    // The zoom at which the whole picture fits the view.
    double fitZoom() const;
    void setAdjustment(const DisplayAdjustment& adjustment);
    // What shows around and behind the picture.
    void setBackground(const QColor& color);
    // Where the zoomed picture is shown from: (0, 0) centres it; a drag moves
    // it while it is larger than the view.
    QPoint pan() const { return pan_; }
    const DisplayAdjustment& adjustment() const { return adjustment_; }

signals:
    // A click (press and release without a drag).
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage shown_;
    double zoom_ = 100.0;
    QColor background_ = Qt::gray;
    QPoint pan_;
    QPoint dragStart_;
    QPoint panAtDragStart_;
    bool dragging_ = false;
    bool pressedHere_ = false;
    QSize shownSize() const;
    // Keeps the pan within the part of the picture that lies outside the view.
    QPoint boundedPan(QPoint pan) const;
    DisplayAdjustment adjustment_;
};
