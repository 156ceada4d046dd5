#pragma once
// MediaEngine: plays one media file and answers the questions a video window
// asks: connected, state, duration, position, exact seek, the current picture,
// end-of-media events. Decoding and presentation run on the engine's own
// thread; the owning window hears of new frames and events only through queued
// signals on the thread that created the engine, and every public function is
// called from that thread.
//
// Positions are media time (100 ns units). States: 0 stopped, 1 paused, 2 running.
#include "platform/media/frame_rate.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class MediaEngine : public QObject {
    Q_OBJECT
public:
    enum State : int { Stopped = 0, Paused = 1, Running = 2 };
    // The one event code the engine raises: the end of the media was reached while running.
    static constexpr int kEndOfMedia = 1;

    // Mute: no sound output is opened (batch work); pictures follow the system clock.
    enum class Sound { Play, Mute };
    explicit MediaEngine(QObject* parent = nullptr, Sound sound = Sound::Play);
    ~MediaEngine() override;

    bool connected() const;
    // Builds playback for a file, stopped at its start. A file that cannot be
    // decoded still leaves the engine connected, with no pictures, duration 0
    // and errorText() saying why.
    void connectFile(const QString& path);
    // Stops and releases the file.
    void disconnectFile();
    QString errorText() const;
    bool hasVideo() const;

    void run();
    void pause();
    void stop();
    // The timeout is accepted for the callers' sake; state changes are immediate.
    int state(int timeoutMs = 100) const;

    int64_t duration() const;
    // The video's own frame rate (invalid when the file states none).
    FrameRate frameRate() const;
    int64_t currentPosition() const;
    // Exact seek: returns once the frame at `position` is the current picture.
    // false when no frame could be decoded there. Afterwards currentPosition()
    // is `position` when the picture's presentation interval holds it, else
    // the picture's own start (past the end, or a hair before a frame).
    bool setPosition(int64_t position);
    // The oldest pending event code, if any.
    std::optional<int> nextEvent();
    // The current picture as a 24-bit copy (null before the first frame).
    QImage grab() const;

signals:
    // A frame was presented while running (several frames may share one signal).
    void newFrame();
    // One or more events are waiting in nextEvent().
    void eventNotify();

private:
    class Session;
    void postNewFrame();
    void postEvent();

    Sound sound_;
    std::unique_ptr<Session> session_;
    std::atomic<bool> framePosted_{false};
};
