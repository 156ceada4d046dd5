#pragma once
// A round lamp that can blink: lit it shows its on colour, unlit its off
// colour. The recording lamp of the capture window.
#include <QColor>
#include <QWidget>

class QTimer;

class LedIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LedIndicator(QWidget* parent = nullptr);

    void setOffColor(const QColor& color);
    QColor offColor() const { return offColor_; }
    QColor onColor() const { return onColor_; }
    // Blinking alternates lit and unlit every 300 ms; stopping leaves it unlit.
    void setBlinking(bool blinking);
    bool isBlinking() const;
    bool isLit() const { return lit_; }
    QColor currentColor() const { return lit_ ? onColor_ : offColor_; }

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor onColor_ = Qt::green;
    QColor offColor_ = Qt::green;
    bool lit_ = false;
    QTimer* timer_;
};
