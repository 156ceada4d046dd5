#pragma once
// While alive, FFmpeg logs nothing less severe than a given level (the
// previous level comes back at the end). Internal to the media layer.
extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>

class QuietLog {
public:
    // `mostVerbose`: AV_LOG_ERROR, AV_LOG_FATAL, ...
    explicit QuietLog(int mostVerbose) : level_(av_log_get_level()) { av_log_set_level(std::min(level_, mostVerbose)); }
    ~QuietLog() { av_log_set_level(level_); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    int level_;
};
