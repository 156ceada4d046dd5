#include "platform/media/ffmpeg_log.h"

#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

void dropLine(void*, int, const char*, va_list) {}

bool userAsked()
{
    const QByteArray value = qgetenv(ffmpeg::kLibraryLogVariable);
    return !value.isEmpty() && value != "0";
}

// The recorder's buffer. FFmpeg's callback carries no pointer of ours, and
// lines come from decoder and capture threads alike.
struct Recorded {
    std::mutex mutex;
    QString text;
};

Recorded& recorded()
{
    static Recorded instance;
    return instance;
}

void recordLine(void* context, int level, const char* format, va_list arguments)
{
    if (level > std::min(AV_LOG_WARNING, av_log_get_level()))
        return;   // as FFmpeg's own printer, heed a level lowered for a while
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    Recorded& buffer = recorded();
    std::lock_guard lock(buffer.mutex);
    buffer.text += QString::fromUtf8(line);
}

} // namespace

namespace ffmpeg {

void RouteLibraryLog()
{
    av_log_set_callback(userAsked() ? av_log_default_callback : dropLine);
}

LibraryLogRecorder::LibraryLogRecorder()
{
    {
        std::lock_guard lock(recorded().mutex);
        recorded().text.clear();
    }
    av_log_set_callback(recordLine);
}

LibraryLogRecorder::~LibraryLogRecorder() { RouteLibraryLog(); }

QString LibraryLogRecorder::text() const
{
    std::lock_guard lock(recorded().mutex);
    return recorded().text;
}

} // namespace ffmpeg
