#pragma once
// Scope guards of the long operations: the busy cursor and the shared progress
// bar are restored on every way out of the scope, exceptions included.
#include "platform/progress.h"

#include <QPointer>
#include <QProgressBar>

// Shows the busy (wait) cursor for the guard's lifetime; guards nest.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Sets the bar's range for one operation and puts it back to 0 at the end.
class ProgressBarGuard {
public:
    ProgressBarGuard(QProgressBar* bar, int maximum);
    // Leaves the bar's range as it is (an operation that borrows the range
    // the last one set) and puts it back to 0 at the end.
    explicit ProgressBarGuard(QProgressBar* bar);
    ~ProgressBarGuard();
    ProgressBarGuard(const ProgressBarGuard&) = delete;
    ProgressBarGuard& operator=(const ProgressBarGuard&) = delete;

    void setValue(int value);
    void setMaximum(int maximum);
    int maximum() const;

private:
    QPointer<QProgressBar> bar_;
};

// The window side of the progress contract: each report moves the bar (its
// maximum follows the job's total), lets pending events run so the bar
// repaints and a Stop button can be pressed, and asks the job to stop once
// `*stopRequested` is set. The guard must outlive the report.
ProgressReport BarProgressReport(ProgressBarGuard& bar, const bool* stopRequested = nullptr);

// The same for a bar whose range the operation keeps: each report moves the
// bar to trunc(done × its maximum / total) (a total of 0 leaves it where it
// is) and lets pending events run; it never asks the job to stop.
ProgressReport ScaledBarProgressReport(ProgressBarGuard& bar);
