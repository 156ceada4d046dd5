#pragma once
// AviWriter: turns a sequence of pictures into an AVI file with one video
// stream and no sound, uncompressed or through a compressor chosen by its
// four-character code. The AVI Creator owns one for the whole run.
//
// Use, in this order:
//   1. Set-up, any time before BeginVideo: Width, Height, FrameTime, Stretch,
//      SetPixelFormat, filename, TempFileName, DirectWrite, SetQuality,
//      SelectCompressor, ListCompressors, SetCompressorSettings (the window
//      layer's ConfigureCompressor, compressor_dialog.h, shows the dialog).
//   2. BeginVideo once.
//   3. AddFrame once per frame, in display order.
//   4. EndVideo once.
//   5. WriteVideo once; the writer is then ready for the next BeginVideo.
// The compressor choice, quality, settings and properties survive between files.
//
// Files are produced safely: the final file is written under a temporary name
// in its own folder and renamed over `filename` only when complete, so a
// failed or aborted write never leaves a partial file and never destroys the
// file it was to replace.
//
// Errors are KelvaraError with the product's fixed texts. The caller's frames
// are packed, compressed and written on a thread of the writer's own while
// the caller prepares the next (platform/media/output/avi_video_file.h);
// everything else, OnProgress included, runs on the caller's thread. The
// class is not thread-safe, and shows no window.
#include "platform/error.h"
#include "platform/media/output/compressor_list.h"
#include "platform/media/output/compressor_options.h"
#include "platform/media/output/dib_frame.h"
#include "platform/progress.h"
#include "platform/temporary_files.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// A writer failure whose fixed text ends in an error number ("Unable to write
// output file. Error FFFFFFE4"): the number as data, so callers can say the
// cause in words without reading it back out of the text. Negative numbers
// are FFmpeg's or minus errno (MediaErrorText turns them into words).
class AviWriterError : public KelvaraError {
public:
    AviWriterError(const QString& message, int code) : KelvaraError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class AviWriter {
public:
    AviWriter();
    // Releases whatever is still open; removes a partial final file and the
    // temporary file this writer made.
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // --- Properties (read when BeginVideo is called) ---
    int32_t Width;               // frame width, default: screen width div 10
    int32_t Height;              // frame height, default: screen height div 10
    int32_t FrameTime = 1000;    // time per frame in units of 1/TimeUnits s; the stream rate is FrameTime/TimeUnits (dwScale/dwRate)
    int32_t TimeUnits = 1000;    // FrameTime units per second: 1000 makes FrameTime milliseconds;
                                 // FrameTime 1 and TimeUnits n give exactly n frames per second
    bool Stretch = true;         // stretch each picture to Width × Height, else centre it on black
    QString filename;            // the AVI file to produce

    // Progress: after every 20th frame added, OnProgress(frames added, 0),
    // the total being unknown while frames come (0 makes a bar driven by
    // BarProgressReport show that it is busy); in WriteVideo's final pass
    // OnProgress(frames done, frame count). Answering false aborts: later
    // AddFrame calls do nothing and WriteVideo writes no file and raises no
    // error. May be empty.
    ProgressReport OnProgress;

    QString CompressorCode;      // at most 4 characters; empty = "No Compression"; set by SelectCompressor
    uint32_t Quality = 5000;     // 0 … 10,000 (compressor_quality.h maps it per encoder)
    bool DirectWrite = true;     // true: frames go (compressed) straight into filename;
                                 // false: uncompressed into TempFileName, compressed by WriteVideo
    QString TempFileName;        // default: the system temporary folder + "/~AWTemp.avi"
    // What filename's temporary is while being written (DirectWrite): a
    // Recording is kept when the program is killed, to be offered back.
    TemporaryKind FileKind = TemporaryKind::Scratch;

    // Pixel format of the frames written (default 24 bits). Only 1, 4, 8, 24
    // and 32 bits are accepted; anything else raises "Pixelformat not
    // supported" and leaves the property unchanged.
    AviPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(AviPixelFormat format);

    // --- Compressors ---

    // "No Compression", then "FOURCC name" for every compressor that writes
    // frames of Width × Height at the current pixel format, FrameTime and
    // Quality into a file FFmpeg decodes. The answers are remembered per
    // encoder and setting for the writer's life, so listing again is fast.
    QStringList ListCompressors() const;

    // Why SelectCompressor(code) would find no compressor at the current
    // properties, in the encoder's words; empty when it would find one.
    QString CompressorRefusal(const QString& code) const;

    // What the compressors must write: Width × Height at the pixel format,
    // FrameTime/TimeUnits and Quality, into an AVI file.
    CompressorTarget compressorTarget() const;

    // Chooses the compressor by the first four characters of `code`; an empty
    // code means no compression. A code no compressor can take at Width ×
    // Height and the pixel format raises "No compressor for " + code +
    // " available" and leaves no compressor chosen.
    void SelectCompressor(const QString& code);

    // Quality = q.
    void SetQuality(uint32_t q) { Quality = q; }

    // The chosen compressor (CompressorCode) at the current size and pixel
    // format, for its settings dialog; nullopt when none is chosen or it no
    // longer opens.
    std::optional<Compressor> ChosenCompressor() const;

    // The settings remembered for the encoder behind `code` (empty if none).
    // They are kept per encoder for the rest of the run and used from the
    // next BeginVideo on.
    CompressorSettings CompressorSettingsFor(const QString& code) const;
    void SetCompressorSettings(const QString& code, const CompressorSettings& settings);

    // --- Writing ---

    // Starts a file: the target is filename (DirectWrite) or TempFileName.
    // Raises "Could not delete " + target + " file might be in use. Try to
    // close the folder if it's open in Explorer" when an existing target
    // cannot be replaced, "Failed to create AVI video file. Err: $" + 8 hex
    // digits when it cannot be created, "Failed to create AVI video stream"
    // for a FrameTime or TimeUnits below 1. Forgets a previous unfinished file first.
    void BeginVideo();

    // Adds one picture as the next frame: stretched to Width × Height or
    // centred on black (a larger picture is cut at the edges), converted to
    // the pixel format. Does nothing once aborted; raises "Video must be
    // initialized." outside BeginVideo … EndVideo. The first frame sets up the
    // stream ("Failed to create compressed stream", "Failed to set AVI stream
    // format"); a frame size that cannot be allocated raises "Failed to
    // retrieve bitmap header and pixels. Err: " + error number. Calls
    // OnProgress after every 20th frame. The frame is written in the
    // background: a write failure raises "Failed to add Frame. Err: " + 8 hex
    // digits from one of the next AddFrame calls or from EndVideo.
    void AddFrame(const QImage& bitmap);

    // Ends the frames once every frame is written; WriteVideo may follow.
    // Raises a write failure not yet raised by AddFrame.
    void EndVideo();

    // Produces filename. Before EndVideo: releases everything and raises
    // "Video must be finalized". After an abort: releases everything, no file,
    // no error. In temporary-file mode the frames are compressed in one pass
    // with OnProgress(frameCount × percent / 100) after each frame, which may
    // abort; an existing filename that cannot be replaced raises "File " +
    // its name + " could not be deleted. It could be in use by another
    // application."; any failure raises "Unable to write output file. Error "
    // + 8 hex digits. Always ends idle, with the temporary file removed.
    void WriteVideo();

    // Abandons the file in progress, at any stage: releases everything and
    // removes the temporary and partial files it made; the file to be
    // replaced is left as it was. The writer is idle afterwards, with no
    // frames counted. Never raises.
    void CancelVideo() noexcept;

    // Frames added since BeginVideo.
    int32_t FrameCount() const { return frameCount_; }

private:
    struct Session;

    DibLayout layout() const;
    void writeFrame(const QImage& frame);
    void raiseFrameFailure(int result);
    void setUpStream();
    void reportProgress(int64_t done, int64_t total);
    void finishDirect();
    void finishFromTemporary();
    void release();

    AviPixelFormat pixelFormat_ = AviPixelFormat::Bits24;
    std::map<QString, CompressorSettings> settings_;   // per encoder name
    mutable CompressorProbeCache probes_;
    std::unique_ptr<Session> session_;
    int32_t frameCount_ = 0;
    bool begun_ = false;
    bool ended_ = false;
    bool aborted_ = false;
};
