#pragma once
// The video window's position model: conversions between media time (100 ns
// units), whole seconds and frame numbers, the position texts, and the time
// ruler's geometry. Products are formed in 64-bit integers and divisions
// truncate toward zero, never round.
#include "platform/media/frame_rate.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

constexpr int64_t kUnitsPerSecond = 10'000'000;

// Which unit positions are shown and entered in (the "Time Format" list).
enum class PositionFormat { Time = 0, Frame = 1 };

// (hours * 3600 + minutes * 60 + seconds) seconds as media time; saturates
// instead of overflowing for absurd field values.
int64_t HmsToMediaTime(int64_t hours, int64_t minutes, int64_t seconds);
// The start of frame `frame` after the first one, by the stream's own rate
// (frame / rate, rounded up so it lies inside that frame); 0 without a rate.
int64_t FrameToMediaTime(int64_t frame, FrameRate rate);
// The frame whose presentation interval holds `position`; 0 without a rate.
int64_t MediaTimeToFrame(int64_t position, FrameRate rate);
// A seconds field's value (two decimals in the window) as media time.
int64_t SecondsToMediaTime(double seconds);
// Decimal seconds typed as text ("1.4", "0.0000001") as exact media time;
// nothing for anything else, negatives and digits finer than 100 ns included.
std::optional<int64_t> DecimalSecondsToMediaTime(const QString& text);

// "h:mm:ss" of a media time (hours without leading zeros).
QString HmsText(int64_t position);
// "h:mm:ss" of a whole number of seconds, as the ruler labels read.
QString RulerLabelText(int64_t seconds);
// Whether a file goes to the video window by its extension ("Frame" is
// offered for ".avi" only): compared in lower case.
bool IsAviFile(const QString& path);
// "Frame" is offered for AVI files whose frame count is in 1 .. 9,999,999.
bool FrameFormatOffered(uint32_t frameCount);

// The ruler drawn under the video: ticks and labels of one paint-box width.
struct RulerTick {
    int x;
};
struct RulerLabel {
    int x;
    QString text;
};
struct RulerLayout {
    int64_t step = 1;             // seconds or frames between labels
    std::vector<int> majorTicks;  // x of each labelled tick (y 17 .. 24)
    std::vector<int> minorTicks;  // x of each small tick (y 20 .. 24)
    std::vector<RulerLabel> labels;
};

constexpr int kRulerMargin = 25;
constexpr int kRulerLineY = 22;
constexpr int kRulerHeight = 42;

// Ruler length L for a paint box of `width` pixels.
inline int RulerLength(int width) { return width - 2 * kRulerMargin; }
// The label step for `total` seconds (Time) or frames (Frame) on a ruler of length L.
int64_t RulerStep(int64_t total, int rulerLength, PositionFormat format);
// Ticks and labels; media shorter than one second (or no frames) gets a
// single label at the origin.
RulerLayout LayoutRuler(int width, int64_t duration, PositionFormat format, uint32_t frameCount);
// x at which the marker of `position` is drawn.
int MarkerX(int64_t position, int64_t duration, int width);
// Whether a mouse press at (x, y) on the paint box seeks.
bool RulerAcceptsPoint(int x, int y, int width);
// The position under x (clamped onto the ruler).
int64_t RulerPosition(int x, int width, int64_t duration);
