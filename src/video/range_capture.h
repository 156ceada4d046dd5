#pragma once
// The range run of the video window ("Capture" and "Save" in " selected
// frames ") as plain logic: which positions are sampled, which names saved
// frames get, and the loop itself over a seekable picture source. The window
// and kelvara-cli grab both drive it.
#include "platform/progress.h"
#include "video/position_model.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// In point, out point and sampling step, all media time. A frame range also
// keeps its frame numbers, so each sample is the start of a whole frame
// rather than a sum of rounded steps that drifts off the frame grid.
struct RangeRequest {
    int64_t in = 0;
    int64_t out = 0;
    int64_t step = 0;
    struct Frames {
        int64_t in = 0;
        int64_t out = 0;
        int64_t step = 0;
        FrameRate rate;
        uint32_t count = 0;   // as the file's header states it
    };
    std::optional<Frames> frames;
};

// Time format: whole hours, minutes and seconds of both points; the interval in seconds.
RangeRequest TimeRange(int64_t inH, int64_t inM, int64_t inS, int64_t outH, int64_t outM, int64_t outS,
                       double intervalSeconds);
// Frame format: frame numbers of both points; the interval in whole frames.
// Positions follow the stream's rate; `frameCount` (the header's) bounds the range.
RangeRequest FrameRange(int64_t inFrame, int64_t outFrame, int64_t intervalFrames, FrameRate rate,
                        uint32_t frameCount);

// in < out, out before the end, and a step that moves on. The end of a frame
// range is the header's frame count: until the file is read, it is all that
// is known, so a range it allows is tried rather than refused.
bool RangeIsValid(const RangeRequest& request, int64_t duration);
// How many samples the run takes: Trunc((out - in) / step) + 1.
int64_t RangeSampleCount(const RangeRequest& request);
// Media time of sample `index` (0 is the in point).
int64_t RangeSamplePosition(const RangeRequest& request, int64_t index);

// More samples than anyone means to take (an interval typed with a slip).
constexpr int64_t kMaxRangeSamples = 1'000'000;
// Time-format names carry hundredths: a shorter step gives two samples one name.
constexpr int64_t kMinTimeNameStep = kUnitsPerSecond / 100;
// Why a valid range cannot be run as asked (too many samples, or names that
// would repeat in Time format); empty when it can.
QString RangeProblem(const RangeRequest& request, PositionFormat format);

// The text a frame's caption or file name carries for `position`: the time
// stamp in Time format, the bare frame number in Frame format.
QString PositionText(PositionFormat format, int64_t position, FrameRate rate, int timeStampFormat);

// The name proposed in the save dialog: "movie_avi" for .../movie.avi.
QString ProposedSaveName(const QString& sourcePath);

// Where the saved frames of a range go: the chosen path split into folder
// (with its trailing separator), base name and extension (with the dot, in the
// case the user typed).
struct SaveTarget {
    QString folder;
    QString baseName;
    QString extension;
};
SaveTarget SplitSavePath(const QString& chosenPath);
// folder + base + position text + extension (Time), or with "_" before the
// frame number (Frame).
QString SavedFramePath(const SaveTarget& target, PositionFormat format, const QString& positionText);

// Below this many free bytes after a written frame, a Save run stops.
constexpr int64_t kMinimumFreeBytes = 2'000'000;
// Whether the volume holding `path` still has room (false when unknown).
bool EnoughFreeSpace(const QString& path);

// The seekable picture source a run samples (the media engine, in practice).
class RangeSource {
public:
    virtual ~RangeSource() = default;
    // Exact seek; false when it failed.
    virtual bool seek(int64_t position) = 0;
    virtual int64_t position() = 0;
    virtual QImage picture() = 0;
};

enum class SampleResult { Continue, Failed, LastSample };
// VideoEnded: the video ran out before a sample (a file cut short, whose
// header promises more than it holds).
enum class RangeEnd { Completed, Aborted, Failed, Stopped, VideoEnded };

struct RangeRun {
    RangeEnd end = RangeEnd::Completed;
    int64_t samplesTaken = 0;
    // With VideoEnded: where the last picture of the video starts.
    int64_t lastPosition = 0;
};

// "the video ends at frame 6; frames 7–9 were not written" (Frame format) or
// the same in seconds, for a run that ended with VideoEnded; `verb` is
// "written" or "captured".
QString VideoEndedText(const RangeRequest& request, const RangeRun& run, PositionFormat format, FrameRate rate,
                       const QString& verb);

// What a stopped run says: how far it got and that what it made is kept
// ("movie.avi: stopped after 2 of 6 frames; the files written are kept").
QString StoppedRangeText(const QString& sourceName, int64_t taken, int64_t total, bool saveMode);

struct RangeHooks {
    // One sample at the engine's position after the seek.
    std::function<SampleResult(const QImage& picture, int64_t position)> takeSample;
    // Before the first sample and after each one: samples done of
    // RangeSampleCount (events run here). Answering false ends the run
    // before the next sample; after the last sample the answer is not asked for.
    ProgressReport progress;
};

// Samples RangeSamplePosition(0), (1), ... up to out. Ends early on abort, on a failed
// seek or sample (silently), when a sample asks to be the last, or when the
// source stops short of a sample's position (the video ended before it).
RangeRun RunRange(const RangeRequest& request, RangeSource& source, const RangeHooks& hooks);
