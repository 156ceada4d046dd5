/*
 * Gives a slider a proxy style that answers the absolute-set-buttons hint with the left button, so
 * a left click puts the handle where the groove was clicked; other hints go to the base style.
 */
#include "platform/ui/click_jump_slider.h"

#include <QProxyStyle>
#include <QSlider>

namespace {

class ClickJumpStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void SetClickJumps(QSlider* slider)
{
    auto* style = new ClickJumpStyle;
    // The slider does not take ownership through setStyle, so parenting the style to it deletes
    // the style with the slider.
    style->setParent(slider);
    slider->setStyle(style);
}
