/*
 * Plays one connected file through a Session: it owns the decoder, an optional audio output and a
 * worker thread that decodes, times and publishes frames. The worker's loop serves any pending
 * seek first, sleeps while not running or at the end, decodes the next frame with the mutex
 * released, waits until that frame is due by the audio output's played time or the steady clock,
 * then publishes its position and picture and posts newFrame. Callers read state, position and
 * picture under the same mutex. seek() hands the worker a target and blocks until its ticket is
 * served. End of media is queued as an event and announced through eventNotify.
 */
#include "platform/media/media_engine.h"

#include "platform/error.h"
#include "platform/media/audio_output.h"
#include "platform/media/media_decoder.h"
#include "platform/media/media_time.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Longest single wait of the presentation loop, so it notices an audio clock
// that moves on without waking it.
constexpr auto kMaxWait = std::chrono::milliseconds(10);

Clock::duration fromMediaTime(int64_t mediaTime)
{
    // Media time counts 100 ns, so multiplying by 100 gives nanoseconds: 10,000,000 becomes one
    // second.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(mediaTime * 100));
}

} // namespace

// One connected file: its decoder, the presentation thread and the state both
// threads share (guarded by mutex).
class MediaEngine::Session {
public:
    // When the decoder throws, decoder_ stays null, errorText_ holds the message and no worker
    // thread starts. Audio is opened only for a file with audio and Sound::Play; if
    // AudioOutput::create yields nothing, frames are timed by the steady clock instead.
    Session(MediaEngine* engine, const QString& path, Sound sound) : engine_(engine)
    {
        try {
            decoder_ = std::make_unique<MediaDecoder>(path);
            duration_ = decoder_->duration();
            frameRate_ = decoder_->frameRate();
        } catch (const KelvaraError& error) {
            errorText_ = error.message();
        }
        if (decoder_ && decoder_->hasAudio() && sound == Sound::Play) {
            audio_ = AudioOutput::create(decoder_->audioSourceFormat());
            if (audio_) {
                AudioOutput* audio = audio_.get();
                decoder_->setAudioOutput(audio->format(),
                                         [audio](const QByteArray& pcm, int64_t position) { audio->push(pcm, position); });
            }
        }
        if (decoder_)
            worker_ = std::thread([this] { loop(); });
    }

    // quit_ is set under the lock and the decoder aborted before waking and joining, so a worker
    // blocked in a read or in a wait returns and sees quit_.
    ~Session()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        if (decoder_)
            decoder_->abort();
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }

    bool hasVideo() const { return decoder_ != nullptr; }
    const QString& errorText() const { return errorText_; }
    int64_t duration() const { return duration_; }
    FrameRate frameRate() const { return frameRate_; }

    int state() const
    {
        const std::lock_guard lock(mutex_);
        return state_;
    }

    void setState(int state)
    {
        {
            const std::lock_guard lock(mutex_);
            // The clock restarts only on entering Running from another state, so a repeated run()
            // does not move it, and a resume counts from the position shown when paused.
            if (state == Running && state_ != Running)
                restartClock();
            state_ = state;
        }
        if (audio_)
            state == Running ? audio_->resume() : audio_->suspend();
        wake_.notify_all();
    }

    int64_t position() const
    {
        const std::lock_guard lock(mutex_);
        return position_;
    }

    QImage picture() const
    {
        const std::lock_guard lock(mutex_);
        return picture_;
    }

    bool seek(int64_t target)
    {
        if (!decoder_)
            return false;
        std::unique_lock lock(mutex_);
        // serveSeek marks done the request count it saw when it took the target, so requests that
        // overwrite one another before being served are all released by the one seek that serves
        // the latest target.
        const uint64_t ticket = ++seeksRequested_;
        // A negative target is clamped to 0.
        seekTarget_ = std::max<int64_t>(target, 0);
        wake_.notify_all();
        seekDone_.wait(lock, [&] { return seeksDone_ >= ticket || quit_; });
        return seekResult_;
    }

    std::optional<int> nextEvent()
    {
        const std::lock_guard lock(mutex_);
        if (events_.empty())
            return std::nullopt;
        const int code = events_.front();
        events_.pop_front();
        return code;
    }

private:
    // A decoded frame waiting for its due time; it stays out of position_ and picture_ until
    // presented.
    struct Upcoming {
        int64_t position;
        QImage picture;
    };

    // Called with the mutex held: the clock counts from the current position.
    void restartClock()
    {
        clockStart_ = Clock::now();
        clockPosition_ = position_;
    }

    // Called with the mutex held: time left until `position` is due.
    Clock::duration untilDue(int64_t position) const
    {
        // Example on the steady clock: clockPosition_ 10,000,000, position 10,400,000 and 300 ms
        // elapsed leave 100 ms to wait.
        const Clock::duration elapsed
            = audio_ ? fromMediaTime(audio_->playedTime()) : Clock::now() - clockStart_;
        return fromMediaTime(position - clockPosition_) - elapsed;
    }

    void loop()
    {
        std::unique_lock lock(mutex_);
        std::optional<Upcoming> upcoming;
        while (!quit_) {
            // A seek outranks everything and discards the upcoming frame, which belongs to the old
            // position.
            if (seekTarget_) {
                upcoming.reset();
                serveSeek(lock);
                continue;
            }
            // Only a state change, a seek or quit ends this wait; atEnd_ is cleared only by a
            // seek, so run() alone does not restart after the end.
            if (state_ != Running || atEnd_) {
                wake_.wait(lock);
                continue;
            }
            if (!upcoming) {
                // The decoder is used without the mutex so that state(), position() and seek() do
                // not block during a decode.
                lock.unlock();
                const bool decoded = decoder_->next();
                Upcoming next{decoded ? decoder_->framePosition() : 0, decoded ? decoder_->picture() : QImage()};
                lock.lock();
                if (quit_)
                    break;
                // A seek that arrived during the decode wins; the frame just decoded is dropped.
                if (seekTarget_)
                    continue;
                if (!decoded) {
                    atEnd_ = true;
                    events_.push_back(kEndOfMedia);
                    engine_->postEvent();
                    continue;
                }
                upcoming = std::move(next);
                if (state_ != Running)
                    continue;
            }
            const Clock::duration wait = untilDue(upcoming->position);
            if (wait > Clock::duration::zero()) {
                // Waits are capped at kMaxWait and recomputed on every pass.
                wake_.wait_for(lock, std::min<Clock::duration>(wait, kMaxWait));
                continue;
            }
            position_ = upcoming->position;
            picture_ = std::move(upcoming->picture);
            upcoming.reset();
            engine_->postNewFrame();
        }
    }

    void serveSeek(std::unique_lock<std::mutex>& lock)
    {
        // The target and the ticket are taken together under the lock, so a seek requested during
        // the decoder's seek gets a pass of its own.
        const int64_t target = *seekTarget_;
        seekTarget_.reset();
        const uint64_t ticket = seeksRequested_;
        lock.unlock();
        const bool found = decoder_->seek(target);
        QImage picture = found ? decoder_->picture() : QImage();
        // The position names the frame now shown, not merely the time asked for.
        const int64_t position = found ? decoder_->positionWithin(target) : target;
        lock.lock();
        // On failure the previous picture stays, and the position becomes the requested target.
        if (found)
            picture_ = std::move(picture);
        position_ = position;
        atEnd_ = false;
        seekResult_ = found;
        seeksDone_ = ticket;
        // Both the steady clock and the audio output restart from the new position, so the next
        // frame's due time counts from there.
        restartClock();
        if (audio_)
            audio_->restart(position_);
        seekDone_.notify_all();
    }

    MediaEngine* engine_;
    std::unique_ptr<MediaDecoder> decoder_;
    std::unique_ptr<AudioOutput> audio_;
    QString errorText_;
    int64_t duration_ = 0;
    FrameRate frameRate_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable seekDone_;
    bool quit_ = false;
    int state_ = Stopped;
    bool atEnd_ = false;
    int64_t position_ = 0;
    QImage picture_;
    std::optional<int64_t> seekTarget_;
    uint64_t seeksRequested_ = 0;
    uint64_t seeksDone_ = 0;
    bool seekResult_ = false;
    std::deque<int> events_;
    Clock::time_point clockStart_;
    int64_t clockPosition_ = 0;

    std::thread worker_; // last: started after everything it uses exists
};

MediaEngine::MediaEngine(QObject* parent, Sound sound) : QObject(parent), sound_(sound) {}

MediaEngine::~MediaEngine() = default;

bool MediaEngine::connected() const { return session_ != nullptr; }

void MediaEngine::connectFile(const QString& path)
{
    // Only one session exists at a time; the new one starts Stopped.
    disconnectFile();
    session_ = std::make_unique<Session>(this, path, sound_);
}

void MediaEngine::disconnectFile()
{
    // The session is stopped first, which suspends its audio, before it is destroyed.
    if (session_ && session_->state() != Stopped)
        session_->setState(Stopped);
    session_.reset();
}

QString MediaEngine::errorText() const { return session_ ? session_->errorText() : QString(); }
bool MediaEngine::hasVideo() const { return session_ && session_->hasVideo(); }

void MediaEngine::run()
{
    if (session_)
        session_->setState(Running);
}

void MediaEngine::pause()
{
    if (session_)
        session_->setState(Paused);
}

void MediaEngine::stop()
{
    if (session_)
        session_->setState(Stopped);
}

int MediaEngine::state(int) const { return session_ ? session_->state() : Stopped; }
int64_t MediaEngine::duration() const { return session_ ? session_->duration() : 0; }
FrameRate MediaEngine::frameRate() const { return session_ ? session_->frameRate() : FrameRate{}; }
int64_t MediaEngine::currentPosition() const { return session_ ? session_->position() : 0; }
bool MediaEngine::setPosition(int64_t position) { return session_ && session_->seek(position); }
std::optional<int> MediaEngine::nextEvent() { return session_ ? session_->nextEvent() : std::nullopt; }
QImage MediaEngine::grab() const { return session_ ? session_->picture() : QImage(); }

void MediaEngine::postNewFrame()
{
    // Coalesces frames: while one queued call is pending, further frames post nothing. The flag is
    // cleared before emitting, so a frame presented after that posts anew.
    if (framePosted_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            framePosted_ = false;
            emit newFrame();
        },
        Qt::QueuedConnection);
}

void MediaEngine::postEvent()
{
    // Every event posts a call of its own; nextEvent() drains the queue.
    QMetaObject::invokeMethod(this, [this] { emit eventNotify(); }, Qt::QueuedConnection);
}
