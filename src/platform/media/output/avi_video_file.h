#pragma once
// The encoder and muxer half of the AVI writer, kept apart from its logic
// (src/avi/avi_writer.h) the way inputs and outputs keep apart from what
// drives them. The writer decides names, states, messages and progress; this
// header only writes streams, and names no FFmpeg type.
//
// AviVideoFile is one AVI file with one video stream, written as its frames
// arrive: uncompressed DIB frames (dib_frame.h), or frames compressed by the
// encoder behind a compressor's FourCC (compressor_list.h). The stream rate
// is frameTime/timeUnits exactly (dwScale/dwRate, not reduced), and the header
// carries the FourCC and the quality as given.
//
// Errors are negative numbers: libavformat's and libavcodec's codes, and
// minus errno for system errors (PosixError). The writer shows them as hex.
//
// Thread-safety: one thread calls every member. Frames are packed or
// converted on that thread and compressed and written on a thread of the
// object's own while the caller prepares the next, so a frame's write
// failure comes back from a later call.
#include "platform/media/output/compressor_options.h"
#include "platform/media/output/dib_frame.h"
#include "platform/progress.h"

#include <QImage>
#include <QString>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>

// The error number of a system error, as this layer reports it.
constexpr int PosixError(int errnoValue) { return -errnoValue; }

// The largest frame (DibLayout::imageSize()) a file can take: one packet,
// with the padding libavcodec reads beyond it.
constexpr int64_t kMaxAviFrameBytes = INT_MAX - 64;

// What a file's stream holds.
struct AviVideoFormat {
    DibLayout layout;
    int32_t frameTime = 1000;   // per frame, in units of 1/timeUnits s; at least 1
    uint32_t quality = 0;       // dwQuality and the encoder's quality, 0 … 10,000
    QString code;               // the compressor's FourCC; empty: uncompressed
    std::map<QString, CompressorSettings> settings;   // chosen settings, per encoder name
    int32_t timeUnits = 1000;   // frameTime units per second: 1000 makes frameTime milliseconds

};

class AviVideoFile {
public:
    AviVideoFile();
    // Stops the frames in progress and closes; an unfinished file is left
    // as it is (the writer removes it).
    ~AviVideoFile();
    AviVideoFile(const AviVideoFile&) = delete;
    AviVideoFile& operator=(const AviVideoFile&) = delete;

    // Creates or truncates `path`; 0 or an error.
    int create(const QString& path);
    // Adds the (still formatless) video stream; 0 or an error.
    int addStream();

    // Which step of start failed.
    enum class StartFailure {
        None,
        NoMemory,   // the buffers for the frames in hand
        Encoder,    // no encoder for the code opens with its settings
        Format,     // the muxer refuses the stream format
    };
    // Sets the stream format and writes the file header. With `compress` the
    // frames go through format.code's encoder with format.settings for it;
    // otherwise they are stored as DIBs of format.layout, colour table
    // included, and the header names no compressor. Once per file.
    StartFailure start(const AviVideoFormat& format, bool compress);
    bool started() const;
    // After StartFailure::Format: the muxer's error (a write error for a
    // full disk), so the caller can name the cause.
    int formatError() const;

    // Adds frame number `index` (0, 1, 2, … in order): a picture of the
    // layout's size in Format_RGB32 or Format_RGB888. Returns 0, or the
    // failure of this frame's conversion or of an earlier frame's write.
    int addFrame(const QImage& frame, int64_t index);

    // The first failure of a frame written in the background, 0 if none;
    // with `wait`, once every frame added is written.
    int backgroundResult(bool wait);

    // Writes every frame still in hand and the encoder's delayed ones, the
    // index and the exact header values, and closes the file; 0 or an error.
    int finish();

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

// Writes `outputPath` from `rawPath`, an uncompressed file of `frameCount`
// frames of format.layout that an AviVideoFile wrote: compressed through
// format.code's encoder, or copied frame by frame when the code is empty.
// The frames read give their disk space back as the pass goes (the raw file
// is read once, and left for the caller to delete). After each frame the
// report hears (frames done, frameCount) and may stop the pass.
// Returns 0 when written, kAviPassStopped when the report stopped it (the
// output is then incomplete), or an error.
constexpr int kAviPassStopped = 1;
int CompressAviFile(const QString& rawPath, const QString& outputPath, const AviVideoFormat& format,
                    int64_t frameCount, const ProgressReport& report);
