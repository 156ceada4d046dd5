#pragma once
// Media time: signed 64-bit counts of 100 ns, the unit of every position and
// duration the program shows or stores. Conversions to and from stream time
// bases go through av_rescale_q, never through floating point.
extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}
#include <cstdint>

constexpr int64_t kMediaTimePerSecond = 10'000'000;
constexpr AVRational kMediaTimeBase{1, 10'000'000};

// Stream ticks are coarser than media time: rounding up here and down in
// fromMediaTime makes fromMediaTime(toMediaTime(t)) == t, so a position read
// from a frame seeks back to that very frame.
inline int64_t toMediaTime(int64_t timestamp, AVRational timeBase)
{
    return av_rescale_q_rnd(timestamp, timeBase, kMediaTimeBase,
                            AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
}

// The tick a media time falls in (rounded down).
inline int64_t fromMediaTime(int64_t mediaTime, AVRational timeBase)
{
    return av_rescale_q_rnd(mediaTime, kMediaTimeBase, timeBase,
                            AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}
