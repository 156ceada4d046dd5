#pragma once
// The one progress and cancellation contract of every long job (AVI writing,
// GIF saving, range capture, batch edits, and whatever comes next).
//
// The job calls the report with how many of its `total` units are done; the
// report answers whether the job should go on. A job that hears "stop" stops
// before its next unit and leaves no partial output behind. The report runs
// on the job's calling thread, so a window's report may repaint its progress
// bar, let pending events run and read its Stop button's flag.
#include <cstdint>
#include <functional>

using ProgressReport = std::function<bool(int64_t done, int64_t total)>;

// An empty report means nobody is watching: the job always goes on.
inline bool ReportProgress(const ProgressReport& report, int64_t done, int64_t total)
{
    return !report || report(done, total);
}
