#pragma once
// MotionRecorder: what the motion detector does with each camera frame, apart
// from the window. It keeps the detector's states (motion_detector.h), stamps
// the frame with the date and time, and appends the stamped frame to an AVI
// file compressed with Microsoft Video 1 ("msvc") while a burst records.
//
// The file declares the chosen rate, whatever rate the camera keeps: within a
// burst the frames are paced by their time (frame_pacer.h), dropped when the
// camera is faster and repeated when it is slower, so each burst plays in
// real time; the quiet time between bursts is left out.
//
// Use: start() when "Capture" is pressed, addFrame() per delivered frame,
// stop() when it is released; the owner forwards the phase timer's expiry to
// detector().phaseTimerExpired(). One thread calls everything.
//
// The AVI is written under a temporary name beside the target and renamed
// into place by stop(), so a run that fails or is abandoned never leaves a
// half-written file nor destroys the file it was to replace.
#include "capture/motion_detector.h"
#include "platform/frame_pacer.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class AviWriter;

// The date and time written on recorded frames, as the capture window writes
// them: "24.05.2007 14.03.59", the date in the order of the locale's short format.
QString MotionStampText(const QDateTime& time);

class MotionRecorder {
public:
    using Clock = std::function<QDateTime()>;

    MotionRecorder(PhaseTimer& timer, Clock now);
    ~MotionRecorder();
    MotionRecorder(const MotionRecorder&) = delete;
    MotionRecorder& operator=(const MotionRecorder&) = delete;

    // Starts over with a new learning phase and creates the AVI `file` of
    // `frameSize` (cut to whole 4 × 4 blocks, centred, for the codec) at
    // exactly `framesPerSecond` (1 … 30) frames a second,
    // replacing the file of an earlier start not yet stopped. Raises
    // KelvaraError "<file>: <cause>" when the file cannot be made.
    void start(const QString& file, int framesPerSecond, QSize frameSize);

    // One delivered frame taken at `time` (media time, 100 ns units, any
    // origin): returns the picture to show, stamped, and its similarity to
    // the frame before. While a burst records, the stamped picture is
    // appended to the file as often as its time asks (a write failure raises
    // KelvaraError "<file>: <cause>" and abandons the file). Frames outside
    // start() … stop() are stamped and judged but never written.
    struct Result {
        QImage picture;
        double similarity = 0.0;
    };
    Result addFrame(const QImage& frame, int64_t time);

    // Closes the AVI at once, with the frames recorded so far; does nothing
    // when none is open. Raises KelvaraError "<file>: <cause>" when the file
    // cannot be finished (nothing is left behind then).
    void stop();

    bool started() const { return writer_ != nullptr; }
    // Frames written to the current file.
    int framesWritten() const;
    MotionDetector& detector() { return detector_; }

private:
    [[noreturn]] void fail(const class KelvaraError& error);

    MotionDetector detector_;
    Clock now_;
    std::unique_ptr<AviWriter> writer_;
    FramePacer pacer_;
};
