#pragma once
// FFmpeg's own log lines ("EOI missing, emulating" from the JPEG decoder, the
// scaler's notes, ...) are the library's internals: every failure the program
// meets is reported in its own words, naming the file and the cause. So the
// lines are dropped unless the user asks for them, for a bug report, with
// KELVARA_FFMPEG_LOG=1 in the environment (any value but empty or "0"); then
// they reach standard error as FFmpeg prints them.
#include <QString>
#include <QStringList>

namespace ffmpeg {

inline constexpr char kLibraryLogVariable[] = "KELVARA_FFMPEG_LOG";

// Sets where the library's log goes, from the environment; called once at
// start-up by each program, before any media is opened.
void RouteLibraryLog();

// While alive, the library's lines of warning level or worse are kept here
// instead (for tests that check a path leaves the library nothing to say);
// the route from the environment comes back at the end. One at a time.
class LibraryLogRecorder {
public:
    LibraryLogRecorder();
    ~LibraryLogRecorder();
    LibraryLogRecorder(const LibraryLogRecorder&) = delete;
    LibraryLogRecorder& operator=(const LibraryLogRecorder&) = delete;

    // What was kept so far, lines as FFmpeg formats them.
    QString text() const;
};

// While alive, the library's error lines (from any thread, whatever the
// route) are also kept here, so that a refusal can be told in the library's
// own words ("MPEG-1/2 does not support 1000/63 fps"). Captures may overlap.
class LibraryErrorCapture {
public:
    LibraryErrorCapture();
    ~LibraryErrorCapture();
    LibraryErrorCapture(const LibraryErrorCapture&) = delete;
    LibraryErrorCapture& operator=(const LibraryErrorCapture&) = delete;

    // The lines kept so far, without the "[encoder @ 0x...]" prefix.
    QStringList lines() const;

private:
    QStringList lines_;
};

} // namespace ffmpeg
