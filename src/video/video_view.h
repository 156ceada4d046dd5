#pragma once
// The picture view of the video windows: the current frame on a grey ground,
// zoomed, painted through the display adjustment. No scroll bars.
#include "video/display_adjust.h"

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
    const DisplayAdjustment& adjustment() const { return adjustment_; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage shown_;
    double zoom_ = 100.0;
    DisplayAdjustment adjustment_;
};
