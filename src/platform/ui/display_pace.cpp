/*
 * Turns the screen's refresh rate into a frame rate for animations.
 */
#include "platform/ui/display_pace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

int32_t DisplayFramesPerSecond(const QWidget* widget)
{
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0;
    // This also catches NaN and the case where no screen is found.
    if (!(rate >= 1))
        return 60;
    return std::clamp(int32_t(std::lround(rate)), 10, 120);
}
