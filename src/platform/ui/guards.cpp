/*
 * Scoped guards for long UI work: a wait cursor that is set and restored, and a progress bar reset
 * to zero at the end. There are also two progress callbacks that move that bar and process pending
 * events between steps. A null bar turns every bar operation into nothing.
 */
#include "platform/ui/guards.h"

#include <QApplication>
#include <algorithm>
#include <limits>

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

// Range and value are left as they are; only the destructor resets the value.
ProgressBarGuard::ProgressBarGuard(QProgressBar* bar) : bar_(bar) {}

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

int ProgressBarGuard::maximum() const { return bar_ ? bar_->maximum() : 0; }

void ProgressBarGuard::setMaximum(int maximum)
{
    if (bar_ && bar_->maximum() != maximum)
        bar_->setMaximum(maximum);
}

ProgressReport BarProgressReport(ProgressBarGuard& bar, const bool* stopRequested)
{
    return [&bar, stopRequested](int64_t done, int64_t total) {
        // Counts above the int range are clamped, so a total of 5000000000 sets the maximum to
        // 2147483647.
        constexpr int64_t barLimit = std::numeric_limits<int>::max();
        bar.setMaximum(static_cast<int>(std::clamp<int64_t>(total, 0, barLimit)));
        bar.setValue(static_cast<int>(std::clamp<int64_t>(done, 0, barLimit)));
        // Pending UI events run here and may set *stopRequested; returning false tells the caller
        // to stop.
        QCoreApplication::processEvents();
        return !(stopRequested && *stopRequested);
    };
}

ProgressReport ScaledBarProgressReport(ProgressBarGuard& bar)
{
    return [&bar](int64_t done, int64_t total) {
        // Maps done into the bar's own range: with maximum 100, done 30 of total 120 gives 25.
        if (total > 0)
            bar.setValue(static_cast<int>(done * bar.maximum() / total));
        QCoreApplication::processEvents();
        return true;
    };
}
