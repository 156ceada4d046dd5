#include "platform/ui/guards.h"

#include <QApplication>

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

ProgressBarGuard::ProgressBarGuard(QProgressBar* bar, int maximum) : bar_(bar)
{
    if (bar_) {
        bar_->setRange(0, maximum);
        bar_->setValue(0);
    }
}

ProgressBarGuard::~ProgressBarGuard()
{
    if (bar_)
        bar_->setValue(0);
}

void ProgressBarGuard::setValue(int value)
{
    if (bar_)
        bar_->setValue(value);
}
