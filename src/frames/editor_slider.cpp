/*
 * Draws each editor slider's current value on its thumb. A proxy of the application style widens
 * the thumb so the text fits, and paintEvent writes the value over the slider as Qt normally draws
 * it.
 */
#include "frames/editor_slider.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace {

// Widens the thumb of the application style so that "-255" fits on it.
class WideThumbStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // The thumb is a fixed 34 pixels long and at least 18 thick, so the smaller text has room.
    // Every other metric comes from the wrapped style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SliderLength)
            return 34;
        if (metric == PM_SliderThickness)
            return std::max(18, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

EditorSlider::EditorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    auto* style = new WideThumbStyle;
    // setStyle does not take ownership, so parenting the style to the slider deletes it with the
    // slider.
    style->setParent(this);
    setStyle(style);
}

void EditorSlider::paintEvent(QPaintEvent* event)
{
    // The base slider paints first so the number lands on top of the thumb. The thumb rectangle
    // comes from the same style, so the text and the thumb line up.
    QSlider::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    QPainter painter(this);
    QFont small = font();
    // The number is drawn at 80% of the widget's font size.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(thumb, Qt::AlignCenter, QString::number(value()));
}
