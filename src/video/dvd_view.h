#pragma once
// The DVD window's picture view: the current picture zoomed and centred on a
// grey ground (no scroll bars). Mouse moves and presses are reported in the
// disc's stored-picture coordinates (720 x 576 or 720 x 480), so menu
// buttons can be found under the pointer whatever the zoom and letterboxing.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <optional>

// The stored-picture point under `viewPoint`, for a picture of `pictureSize`
// shown at `zoomPercent` in the middle of a view of `viewSize`, the picture
// standing for a stored one of `nativeSize`; nullopt off the picture.
std::optional<QPoint> DvdViewToNative(QPoint viewPoint, QSize viewSize, QSize pictureSize, int zoomPercent,
                                      QSize nativeSize);

class DvdView : public QWidget {
    Q_OBJECT
public:
    explicit DvdView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    void setNativeSize(QSize size) { nativeSize_ = size; }

signals:
    void pointed(QPoint nativePoint);
    void pressed(QPoint nativePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> nativeAt(QPoint viewPoint) const;
    QSize shownSize() const;

    QImage picture_;
    int zoom_ = 100;
    QSize nativeSize_{720, 576};
};
