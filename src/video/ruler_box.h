#pragma once
// The time ruler under the video (the paint box VPaintBox1): line, ticks,
// labels and the position marker, laid out by the position model.
#include "video/position_model.h"

#include <QWidget>

class RulerBox : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool opened = false; // nothing is drawn before a file was opened
        int64_t duration = 1;
        PositionFormat format = PositionFormat::Time;
        uint32_t frameCount = 0;
        int64_t markerPosition = 0;
    };

    explicit RulerBox(QWidget* parent = nullptr);
    void setState(const State& state);
    const State& state() const { return state_; }
    int markerX() const;

signals:
    void pressedAt(QPoint point);
    void movedTo(QPoint point);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    State state_;
};
