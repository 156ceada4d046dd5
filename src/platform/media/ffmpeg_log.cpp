/*
 * Installs one process-wide FFmpeg log callback that sends each line to one of three routes
 * (FFmpeg's own printer, nowhere, or an appended text kept for a recorder) and also copies
 * error-level lines into every live capture's list. All of this is held in one mutex-guarded
 * state, because the callback carries no pointer of ours and is called from any thread.
 * RouteLibraryLog picks the route from the environment, a recorder switches to recording until it
 * is destroyed, and captures register and unregister the address of their own list.
 */
#include "platform/media/ffmpeg_log.h"

#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

bool userAsked()
{
    const QByteArray value = qgetenv(ffmpeg::kLibraryLogVariable);
    // Any other value, "00" included, counts as asking.
    return !value.isEmpty() && value != "0";
}

enum class Route { Print, Drop, Record };

// Where lines go. FFmpeg's callback carries no pointer of ours, and lines
// come from decoder, encoder and capture threads alike.
struct LogState {
    std::mutex mutex;
    Route route = Route::Print;   // FFmpeg's own behaviour until routed
    QString recorded;
    std::vector<QStringList*> captures;   // of the live LibraryErrorCaptures
};

LogState& state()
{
    static LogState instance;
    return instance;
}

QString formatLine(void* context, int level, const char* format, va_list arguments, bool prefix)
{
    char line[1024];
    int printPrefix = prefix ? 1 : 0;
    // Lines longer than the 1024-byte buffer come back cut short.
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    return QString::fromUtf8(line);
}

void routeLine(void* context, int level, const char* format, va_list arguments)
{
    LogState& log = state();
    std::unique_lock lock(log.mutex);
    // The arguments are formatted a second time by the route below, so the capture formats a copy;
    // a va_list cannot be consumed twice.
    if (level <= AV_LOG_ERROR && !log.captures.empty()) {
        va_list copy;
        va_copy(copy, arguments);
        const QString line = formatLine(context, level, format, copy, false).trimmed();
        va_end(copy);
        if (!line.isEmpty())
            for (QStringList* capture : log.captures)
                capture->append(line);
    }
    switch (log.route) {
    case Route::Drop: return;
    case Route::Record:
        // Lower levels are more severe, so this keeps warnings and worse, or fewer when the level
        // was lowered.
        if (level <= std::min(AV_LOG_WARNING, av_log_get_level()))   // as FFmpeg's printer, heed a lowered level
            log.recorded += formatLine(context, level, format, arguments, true);
        return;
    case Route::Print:
        // The default printer uses none of our state, so the lock is released before it runs.
        lock.unlock();
        av_log_default_callback(context, level, format, arguments);
        return;
    }
}

void setRoute(Route route)
{
    {
        std::lock_guard lock(state().mutex);
        state().route = route;
    }
    av_log_set_callback(routeLine);
}

} // namespace

namespace ffmpeg {

void RouteLibraryLog() { setRoute(userAsked() ? Route::Print : Route::Drop); }

LibraryLogRecorder::LibraryLogRecorder()
{
    {
        std::lock_guard lock(state().mutex);
        state().recorded.clear();
    }
    setRoute(Route::Record);
}

LibraryLogRecorder::~LibraryLogRecorder() { RouteLibraryLog(); }

QString LibraryLogRecorder::text() const
{
    std::lock_guard lock(state().mutex);
    return state().recorded;
}

LibraryErrorCapture::LibraryErrorCapture()
{
    {
        std::lock_guard lock(state().mutex);
        state().captures.push_back(&lines_);
    }
    // Installing the callback here lets a capture see errors even before RouteLibraryLog; the
    // route stays Print.
    av_log_set_callback(routeLine);
}

LibraryErrorCapture::~LibraryErrorCapture()
{
    std::lock_guard lock(state().mutex);
    auto& captures = state().captures;
    // The constructor added this address, so find always finds it.
    captures.erase(std::find(captures.begin(), captures.end(), &lines_));
}

QStringList LibraryErrorCapture::lines() const
{
    std::lock_guard lock(state().mutex);
    return lines_;
}

} // namespace ffmpeg
