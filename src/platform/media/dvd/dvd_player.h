#pragma once
// DvdPlayer: plays a DvdSource on a thread of its own at the disc's frame
// rate, holds its still pictures (a menu waits for the user; a timed still
// ends by itself) and passes the menu actions on. The owning window hears of
// new pictures and of a failure only through queued signals on the thread
// that created the player; every public function is called from that thread.
//
// With sound the pictures follow the sound's clock; without (no audio
// stream, a silent menu or still, no output device) the system clock.
//
// States as the video engine's: 0 stopped (nothing open), 1 paused, 2 running.
#include "platform/media/dvd/dvd_source.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The disc's sound output and the clock the pictures follow while there is
// sound. push() and flush() come from the player's thread, the rest from the
// window's; now() from either.
class DvdSound : public DvdAudioSink {
public:
    // The position on the pictures' timeline being heard now.
    virtual int64_t now() const = 0;
    // Sounds on from the picture at `position`.
    virtual void resume(int64_t position) = 0;
    virtual void suspend() = 0;
};
// Makes the sound output when the first disc opens; nullptr: no sound.
using DvdSoundFactory = std::function<std::unique_ptr<DvdSound>()>;
// The default output device, or nullptr when there is none.
std::unique_ptr<DvdSound> DefaultDvdSound();

class DvdPlayer : public QObject {
    Q_OBJECT
public:
    enum State : int { Stopped = 0, Paused = 1, Running = 2 };

    explicit DvdPlayer(QObject* parent = nullptr, DvdSoundFactory makeSound = DefaultDvdSound);
    ~DvdPlayer() override;

    // Opens the disc (replacing one open before) and plays it from its
    // first-play program. Throws KelvaraError "<path>: <reason>"; nothing is
    // open then.
    void open(const QString& path);
    // Stops playing and closes the disc.
    void close();
    bool connected() const;
    void run();
    void pause();
    int state() const;

    // The picture shown now, at the display size (null before the first).
    QImage picture() const;
    QSize nativeSize() const;

    // Menu actions in stored-picture coordinates; each answers whether the
    // disc took it. A changed highlight shows at once, also on a held menu.
    // activate() throws KelvaraError for a button the disc cannot follow
    // (see DvdSource::activate); the menu goes on as before.
    int highlightedButton() const;
    bool selectAt(QPoint nativePoint);
    bool activate();
    bool moveSelection(DvdSource::Direction direction);

signals:
    void newPicture();
    // Playback ended with `message` ("<path>: <reason>"); the disc is closed.
    void failed(const QString& message);
    // The disc reached its end; the player is stopped.
    void ended();

private:
    void loop(uint64_t generation);
    bool waitToPlay();
    // Waits until `deadline` unless the state changes; false when it did.
    template <typename TimePoint>
    bool waitUntil(TimePoint deadline);
    // Waits until the picture at `position` is due by the sound's clock, at
    // most a second (a clock that stalls must not freeze the pictures).
    bool waitForSound(int64_t position);
    void publish(const QImage& picture, int64_t position);
    void stopThread();
    void postFailure(const QString& message, uint64_t generation);
    void postEnd(uint64_t generation);

    DvdSoundFactory makeSound_;
    std::unique_ptr<DvdSound> sound_; // made at the first open, kept; outlives the source

    mutable std::mutex sourceMutex_; // the source and the picture
    std::unique_ptr<DvdSource> source_;
    QImage picture_;
    int64_t picturePosition_ = 0;


    mutable std::mutex stateMutex_; // state_, holding_, quit_
    std::condition_variable wake_;
    int state_ = Stopped;
    bool holding_ = false; // a still that waits for the user
    bool quit_ = false;
    bool posted_ = false;
    uint64_t generation_ = 0; // counts opened discs (window thread only)
    std::thread thread_;
};
