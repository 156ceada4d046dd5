#pragma once
// "Write AVI": turns the slide list into a video. Each slide is shown for its
// duration; a slide with a transition kind first shows the outgoing picture,
// then the transition engine's steps, then the slide itself. The frames go to
// a SlideShowSink: the AVI writer (slide_show_sinks.h) or an MP4 / Matroska file.
//
// Frame counts are exact: F is the whole part of the "fps:" entry, and the
// frames of a time t are Trunc(F × t) computed on t's decimal digits (the 15
// significant digits the captions show), so 10 × 2.3 gives 23 frames, not the
// 22 of a binary floating product.
//
// Memory stays bounded whatever the slide count: the slide being entered, the
// one being left and the engine's four work pictures, all W × H.
//
// Runs on the caller's thread; the report is called after every frame, so a
// window stays responsive through a long transition.
#include "avi/slide_list.h"
#include "platform/progress.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What "Write AVI" reads from the window.
struct AviCompositionSettings {
    int Width = 100;                  // W, the frame size
    int Height = 100;                 // H
    QRgb Background = 0xfffeffff;     // fills every frame first ("$00FFFFFE")
    QString FpsText = QStringLiteral("16");
    bool StretchImages = true;        // resample each picture to W × H
    QString FileName;                 // the file to produce
};

// The "fps:" list's entries.
QStringList AviFrameRateEntries();

// F: the whole part of an "fps:" entry, read with a point whatever the
// locale ("23.976" → 23). Raises KelvaraError for a text that is not a
// decimal number or gives fewer than 1 or more than 1000 frames a second.
int32_t FramesPerSecond(const QString& fpsText);

// The writer's frame time: Round(1000 / F) milliseconds.
int32_t FrameTimeOf(int32_t fps);

// Trunc(F × seconds), exact on the decimal form of `seconds`; 0 for a
// negative time, at most INT32_MAX.
int32_t FramesOf(int32_t fps, double seconds);

// The frames slide `slide` contributes at F frames a second.
int64_t SlideFrameCount(const Slide& slide, int32_t fps);

// The "Quality:" list: names and the writer's quality for each.
QStringList AviQualityNames();
std::optional<uint32_t> AviQualityOf(const QString& name);

// The temporary file beside the target: its folder + "~AviTemp_" + its name,
// where the target is the file a link at that name leads to (OutputTarget),
// so that the finished file is renamed over the file and the link stays.
QString AviTempFileName(const QString& target);

// Where the frames go. begin() comes once, then addFrame() per frame, then
// finish(); cancel() abandons a file at any stage and leaves no file behind
// (a file to be replaced stays as it was). Failures raise KelvaraError naming
// the target file and the cause.
class SlideShowSink {
public:
    virtual ~SlideShowSink() = default;
    virtual void begin(const QString& target, const QString& tempFile, int width, int height, int32_t frameTime) = 0;
    virtual void addFrame(const QImage& frame) = 0;
    // Produces the target; `progress` hears (frames done, frames) while the
    // file is finished, and its answer is not asked.
    virtual void finish(const ProgressReport& progress) = 0;
    virtual void cancel() noexcept = 0;
};

struct AviCompositionReport {
    // (frames written, frames in all) after every frame, then the sink's
    // progress while it finishes. Answering false stops the writing before
    // the next slide; the frames so far are finished into the file.
    ProgressReport progress;
    // "... Initializing", "... Adding Video Frames", "... Writing Final File", then "".
    std::function<void(const QString& text)> status;
    // Loads a slide's picture (default: the picture file front door).
    SlidePictureLoader load;
};

struct AviCompositionResult {
    int64_t frames = 0;     // frames written
    bool stopped = false;   // the report asked to stop
};

// Writes the slide show. An empty file name does nothing. A target that is
// one of the slides' pictures, or exists and is not a regular file, is
// refused before anything is written. Any failure (a slide that cannot be
// read, the writer's errors, a full disk) abandons the file, removes the
// temporary file and then raises; the target is only replaced by a complete
// file.
AviCompositionResult WriteSlideShow(const std::vector<Slide>& slides, const AviCompositionSettings& settings,
                                    SlideShowSink& sink, const AviCompositionReport& report = {});
