#pragma once
// The live capture window's fixed tables and the plain rules behind it: the
// batch intervals, the output formats, the date and time texts and the stamp
// drawn on captured pictures. No widgets here, so tests can check them alone.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <array>

// Where the date and time come from; tests give a fixed moment.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public WallClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// One entry of the "Interval Timer:" list: the timer's interval and the ticks
// that make one period.
struct BatchInterval {
    const char* entry;
    int timerMilliseconds;
    int ticksPerPeriod;
};

inline constexpr std::array<BatchInterval, 10> kBatchIntervals{{
    {"1 sec.", 250, 4},      {"2 sec.", 250, 8},      {"3 sec.", 250, 12},  {"5 sec.", 1000, 5},
    {"10 sec.", 1000, 10},   {"20 sec.", 1000, 20},   {"30 sec.", 1000, 30}, {"1 min.", 1000, 60},
    {"5 min.", 1000, 300},   {"10 min.", 1000, 600},
}};
inline constexpr int kDefaultBatchInterval = 4;   // "10 sec."

// One entry of the "Output format" list and the extension its files get.
struct StillFormat {
    const char* entry;
    const char* extension;
};

inline constexpr std::array<StillFormat, 10> kStillFormats{{
    {"BMP", ".bmp"}, {"JPG", ".jpg"}, {"GIF", ".gif"}, {"TIF", ".tif"}, {"PCX", ".pcx"},
    {"PNG", ".png"}, {"TGA", ".tga"}, {"WBMP", ".wbmp"}, {"PS", ".ps"}, {"PDF", ".pdf"},
}};

// The date's format: day, month and year in the order of `shortFormat` (a
// QLocale short date format), as dd, MM and yyyy, separated by ".".
QString CaptureDateFormat(const QString& shortFormat);
// The time's format: hours (0 … 23), minutes and seconds separated by ".".
inline QString CaptureTimeFormat() { return QStringLiteral("HH.mm.ss"); }

// The stamp for the ticked boxes: date and time with a space between, one of
// them alone, or empty.
QString StampText(const QString& date, const QString& time, bool addDate, bool addTime);

// Writes `text` at the picture's top-left corner in white on a transparent
// background, in the default font.
void DrawStamp(QImage& picture, const QString& text);
