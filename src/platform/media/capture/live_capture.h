#pragma once
// LiveCapture: the live frame feed of a camera (or of any libavdevice input
// standing in for one), and its recording to an AVI file.
//
// Frames are read and decoded on a thread of the object's own and reach the
// object's thread (the GUI thread) through frameArrived as Format_RGB32
// pictures with their media time. Preview frames are not queued up: when the
// receiver has not taken the previous one yet, the newer one replaces it, so
// a slow window sees fewer frames but never falls behind. Recording does not
// depend on the receiver: every frame is written on the capture side.
//
// A device that stops answering (unplugged: ENODEV, or a stand-in that ends)
// ends the feed: a running recording is finalised into a playable file and
// `failed` carries a message naming the device and the cause.
//
// Not thread-safe: every member is called on the object's thread.
#include "platform/media/output/compressor_options.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// One input of libavdevice or libavfilter: "video4linux2" with "/dev/video0",
// "pulse" with "default", "lavfi" with a filter graph.
struct CaptureInput {
    QString format;
    QString url;

    bool isEmpty() const { return format.isEmpty(); }
};

// A device the user can choose: its name in the device list, its video input
// and the sound input used when recording with audio.
struct CaptureSource {
    QString name;
    CaptureInput video;
    CaptureInput audio;
    QString devicePath;   // the V4L2 node, empty for a stand-in
};

// What to ask the device for; empty or zero values leave its choice.
struct CaptureRequest {
    QSize size;
    QString pixelFormat;   // V4L2 FourCC text as the device lists it ("YUYV", "MJPG")
    int frameRate = 0;
    int input = -1;        // V4L2 input index
};

// The environment variable that makes one libavdevice/libavfilter input the
// only device ("lavfi:testsrc2=size=320x240:rate=15"), and the one naming its
// sound input (default: a lavfi sine tone).
inline constexpr char kTestCaptureVariable[] = "KELVARA_TEST_CAPTURE";
inline constexpr char kTestCaptureAudioVariable[] = "KELVARA_TEST_CAPTURE_AUDIO";

// The name a capture format is shown by for a V4L2 FourCC ("YUYV" → "YUY2",
// "MJPG" → "MJPG"); the code itself when it has no other name.
QString CaptureFormatName(const QString& v4l2Code);

// The devices to offer: the stand-in when the environment names one,
// otherwise the capture-capable V4L2 nodes ("card (driver version)").
std::vector<CaptureSource> AvailableCaptureSources();

struct RecordingSettings {
    QString path;                  // the AVI file
    int frameRate = 15;            // frames per second in the file, 1 … 30
    bool audio = false;            // add the source's sound
    QString compressor;            // FourCC from the AVI writer's list; empty: uncompressed
    CompressorSettings settings;   // the compressor's chosen settings
};

// How the device's pictures became the file's frames: frames written, frames
// that repeat a late picture (pictures the device did not deliver in time),
// and pictures left out because the file's rate is lower.
struct RecordingCounts {
    int64_t written = 0;
    int64_t repeated = 0;
    int64_t skipped = 0;
};

class LiveCapture : public QObject {
    Q_OBJECT
public:
    explicit LiveCapture(QObject* parent = nullptr);
    // Stops the feed; a running recording is finalised.
    ~LiveCapture() override;

    // Opens the source and starts delivering frames. False when it cannot be
    // opened; errorText() then says why ("/dev/video0: Device or resource busy").
    bool open(const CaptureSource& source, const CaptureRequest& request = {});
    // Stops the feed (finalising a recording). Frames already queued are dropped.
    void close();
    bool isOpen() const;

    const CaptureSource& source() const { return source_; }
    // The format in force once open: the frame size and "320x240 YUY2".
    QSize frameSize() const;
    QString formatText() const;
    QString errorText() const { return error_; }

    // Starts writing the feed to settings.path (created or replaced at the
    // end). False with errorText() when the file or its encoders cannot be set up.
    bool startRecording(const RecordingSettings& settings);
    // Writes out what is buffered, the index and the header; false with
    // errorText() when finishing failed. Does nothing when not recording.
    bool stopRecording();
    bool isRecording() const;
    // The counts of the recording running or last finished.
    RecordingCounts recordingCounts() const;

signals:
    // A decoded frame (Format_RGB32) and its media time (100 ns units since the feed opened).
    void frameArrived(const QImage& frame, qint64 time);
    // The feed ended on its own: the device is gone or failed. Any recording
    // was finalised before this is sent.
    void failed(const QString& message);
    // The recording ended on its own (a full disk, a sound device gone) while
    // the feed goes on; what was written is finalised.
    void recordingFailed(const QString& message);

private:
    void deliverFrame();
    void dropFeed();
    void feedFailed(quint64 feedId, const QString& message, bool feedEnded);

    struct Feed;
    CaptureSource source_;
    QString error_;
    RecordingCounts lastCounts_;   // of the recording of a feed that has ended
    std::unique_ptr<Feed> feed_;
    quint64 feedCount_ = 0;   // numbers the feeds, so a closed one's news is recognised
};
