#pragma once
// The editor's sliders: a horizontal QSlider whose thumb is wide enough to
// show the current value on it.
#include <QSlider>

class EditorSlider : public QSlider {
    Q_OBJECT
public:
    explicit EditorSlider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
