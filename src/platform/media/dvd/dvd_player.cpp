/*
 * Steps a DvdSource on a worker thread, waits until each picture is due and hands it to the window
 * thread through a queued newPicture(). sourceMutex_ guards the source, the latest picture and its
 * position; stateMutex_ with wake_ guards the run state, the hold on a still menu, the quit
 * request and the pending-signal flag, and each change to them is followed by a notify so the
 * waits check again. The queued end and failure handlers compare the generation the thread started
 * with and drop themselves once another disc has been opened. DeviceSound turns AudioOutput into
 * the clock the pictures follow.
 */
#include "platform/media/dvd/dvd_player.h"

#include "platform/error.h"
#include "platform/media/audio_output.h"
#include "platform/media/media_time.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the sound's clock may keep a picture waiting, and the slice
// of a wait between looks at that clock.
constexpr auto kMaxSoundWait = std::chrono::seconds(1);
constexpr auto kSoundPoll = std::chrono::milliseconds(10);
// What the sound is decoded to; the output converts to what the device takes.
constexpr AudioFormat kDvdSoundFormat{48000, 2};

// The sound on the default output device through AudioOutput, whose clock
// counts the media time played since its last restart or resume.
class DeviceSound final : public DvdSound {
public:
    explicit DeviceSound(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

    AudioFormat format() const override { return output_->format(); }
    void push(const QByteArray& pcm, int64_t position) override { output_->push(pcm, position); }
    void flush(int64_t position) override
    {
        output_->restart(position);
        // now() adds the time played since this restart to the position it began at; origin_ is
        // atomic because flush() and resume() set it on different threads while now() may read it
        // on either.
        origin_ = position;
    }
    int64_t now() const override { return origin_ + output_->playedTime(); }
    void resume(int64_t position) override
    {
        origin_ = position;
        output_->resume();
    }
    void suspend() override { output_->suspend(); }

private:
    std::unique_ptr<AudioOutput> output_;
    std::atomic<int64_t> origin_{0};
};

Clock::duration frameTime(int num, int den)
{
    // One frame lasts den/num seconds: 25/1 gives 40 ms, 30000/1001 gives 1,000,000,000*1001/30000
    // = 33,366,666 ns.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(int64_t(1'000'000'000) * den / num));
}

} // namespace

std::unique_ptr<DvdSound> DefaultDvdSound()
{
    std::unique_ptr<AudioOutput> output = AudioOutput::create(kDvdSoundFormat);
    return output ? std::make_unique<DeviceSound>(std::move(output)) : nullptr;
}

DvdPlayer::DvdPlayer(QObject* parent, DvdSoundFactory makeSound) : QObject(parent), makeSound_(std::move(makeSound)) {}

DvdPlayer::~DvdPlayer() { stopThread(); }

void DvdPlayer::open(const QString& path)
{
    // The old thread is joined and its source dropped before the new DvdSource is built; if
    // building it throws, nothing stays open.
    close();
    auto source = std::make_unique<DvdSource>(path);
    // The sound output is made once and kept across discs; flush(0) and resume(0) start its clock
    // at position 0 for the new disc.
    if (!sound_ && makeSound_)
        sound_ = makeSound_();
    if (sound_) {
        source->setAudioSink(sound_.get());
        sound_->flush(0);
        sound_->resume(0);
    }
    {
        const std::lock_guard lock(sourceMutex_);
        source_ = std::move(source);
        picture_ = QImage();
        picturePosition_ = 0;
    }
    {
        const std::lock_guard lock(stateMutex_);
        state_ = Running;
        holding_ = quit_ = false;
    }
    // Raised before the thread captures it, so this thread's end and failure posts match only this
    // disc.
    ++generation_;
    thread_ = std::thread([this, generation = generation_] { loop(generation); });
}

void DvdPlayer::close()
{
    // Joined before the source goes, since loop() uses source_ without a null check.
    stopThread();
    if (sound_) {
        // Nothing of this disc sounds on after it.
        sound_->suspend();
        sound_->flush(0);
    }
    const std::lock_guard lock(sourceMutex_);
    source_.reset();
}

void DvdPlayer::stopThread()
{
    {
        const std::lock_guard lock(stateMutex_);
        // Set under the lock so the waiting predicates see it after the notify; quit_ stays set
        // until the next open().
        quit_ = true;
        state_ = Stopped;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool DvdPlayer::connected() const
{
    const std::lock_guard lock(sourceMutex_);
    return source_ != nullptr;
}

void DvdPlayer::run()
{
    {
        const std::lock_guard lock(stateMutex_);
        if (state_ != Paused)
            return;
        state_ = Running;
    }
    if (sound_) {
        const std::lock_guard lock(sourceMutex_);
        // The sound starts again at the position of the picture on screen, so its clock lines up
        // with what is shown.
        sound_->resume(picturePosition_);
    }
    wake_.notify_all();
}

void DvdPlayer::pause()
{
    {
        const std::lock_guard lock(stateMutex_);
        if (state_ != Running)
            return;
        state_ = Paused;
    }
    wake_.notify_all();
    if (sound_) {
        // Once a step under way has ended, nothing more is decoded until run().
        const std::lock_guard lock(sourceMutex_);
        sound_->suspend();
    }
}

int DvdPlayer::state() const
{
    const std::lock_guard lock(stateMutex_);
    return state_;
}

QImage DvdPlayer::picture() const
{
    const std::lock_guard lock(sourceMutex_);
    return picture_;
}

QSize DvdPlayer::nativeSize() const
{
    const std::lock_guard lock(sourceMutex_);
    return source_ ? source_->nativeSize() : QSize(720, 576);
}

int DvdPlayer::highlightedButton() const
{
    const std::lock_guard lock(sourceMutex_);
    return source_ ? source_->highlightedButton() : 0;
}

bool DvdPlayer::selectAt(QPoint nativePoint)
{
    std::unique_lock lock(sourceMutex_);
    if (!source_ || !source_->selectAt(nativePoint))
        return false;
    picture_ = source_->picture();
    // Unlocked before emitting, so a directly connected slot that calls picture() does not lock
    // sourceMutex_ a second time.
    lock.unlock();
    emit newPicture();
    return true;
}

bool DvdPlayer::moveSelection(DvdSource::Direction direction)
{
    std::unique_lock lock(sourceMutex_);
    if (!source_ || !source_->moveSelection(direction))
        return false;
    picture_ = source_->picture();
    lock.unlock();
    emit newPicture();
    return true;
}

bool DvdPlayer::activate()
{
    {
        const std::lock_guard lock(sourceMutex_);
        if (!source_ || !source_->activate())
            return false;
    }
    {
        const std::lock_guard lock(stateMutex_);
        // Reached only when the disc took the button; clearing the hold lets a loop held on a
        // still menu go on.
        holding_ = false;
    }
    wake_.notify_all();
    return true;
}

bool DvdPlayer::waitToPlay()
{
    std::unique_lock lock(stateMutex_);
    wake_.wait(lock, [this] { return quit_ || (state_ == Running && !holding_); });
    return !quit_;
}

template <typename TimePoint>
bool DvdPlayer::waitUntil(TimePoint deadline)
{
    std::unique_lock lock(stateMutex_);
    // True when the deadline passed with the player still running, at once for a deadline already
    // past; false as soon as it is paused, stopped or told to quit.
    return !wake_.wait_until(lock, deadline, [this] { return quit_ || state_ != Running; });
}

bool DvdPlayer::waitForSound(int64_t position)
{
    const auto giveUp = Clock::now() + kMaxSoundWait;
    for (;;) {
        const int64_t ahead = position - sound_->now();
        const auto now = Clock::now();
        if (ahead <= 0 || now >= giveUp)
            return true;
        // The slice counts one position unit as 100 ns and is at most 10 ms: 20,000 units ahead
        // gives a 2 ms wait.
        const auto slice = std::min<Clock::duration>(kSoundPoll, std::chrono::nanoseconds(ahead * 100));
        if (!waitUntil(std::min(giveUp, now + slice)))
            return false;
    }
}

void DvdPlayer::loop(uint64_t generation)
{
    auto due = Clock::now();
    while (waitToPlay()) {
        DvdSource::Step step;
        QImage picture;
        int stillSeconds = 0;
        Clock::duration oneFrame;
        int64_t position = 0;
        bool bySound = false;
        try {
            // All the step needs is read under one lock, so the waits below hold no sourceMutex_
            // and the window thread's calls are not held up.
            const std::lock_guard lock(sourceMutex_);
            step = source_->advance();
            if (step == DvdSource::Step::Picture)
                picture = source_->picture();
            position = source_->position();
            bySound = sound_ && source_->hasSound();
            stillSeconds = source_->stillSeconds();
            oneFrame = frameTime(source_->frameRateNum(), source_->frameRateDen());
        } catch (const KelvaraError& error) {
            postFailure(error.message(), generation);
            return;
        }
        switch (step) {
        case DvdSource::Step::Picture:
            if (!(bySound ? waitForSound(position) : waitUntil(due)))
                due = Clock::now(); // paused or closing: the picture shows at once
            else if (bySound)
                due = Clock::now();
            publish(picture, position);
            // A steady cadence that falls at most four frames behind: at 40 ms frames, a due time
            // 300 ms late becomes now minus 160 ms, so about four pictures show without waiting
            // before the cadence resumes.
            due = std::max(due + oneFrame, Clock::now() - 4 * oneFrame);
            break;
        case DvdSource::Step::Still:
            // A negative duration holds the still until activate() clears holding_; a duration of
            // 0 skips it at once, because waitUntil() on a past deadline returns true.
            if (stillSeconds < 0) {
                const std::lock_guard lock(stateMutex_);
                holding_ = true;
            } else if (waitUntil(Clock::now() + std::chrono::seconds(stillSeconds))) {
                // Skipped only after its whole time; a pause or close during the wait skips
                // nothing.
                const std::lock_guard lock(sourceMutex_);
                source_->skipStill();
            }
            due = Clock::now();
            break;
        case DvdSource::Step::End:
            postEnd(generation);
            return;
        }
    }
}

void DvdPlayer::publish(const QImage& picture, int64_t position)
{
    {
        const std::lock_guard lock(sourceMutex_);
        picture_ = picture;
        picturePosition_ = position;
    }
    const std::lock_guard lock(stateMutex_);
    // At most one newPicture() is queued at a time; its slot reads picture(), which returns the
    // latest, so pictures published meanwhile need no signal of their own.
    if (posted_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                const std::lock_guard lock(stateMutex_);
                posted_ = false;
            }
            emit newPicture();
        },
        Qt::QueuedConnection);
}

// The disc is closed on the window's thread, unless another was opened meanwhile.
void DvdPlayer::postFailure(const QString& message, uint64_t generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, message, generation] {
            // A post from an earlier disc is dropped; close() joins the player's thread, so it
            // runs here on the window thread, not on the thread that posted.
            if (generation != generation_)
                return;
            close();
            emit failed(message);
        },
        Qt::QueuedConnection);
}

void DvdPlayer::postEnd(uint64_t generation)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation != generation_)
                return;
            close();
            emit ended();
        },
        Qt::QueuedConnection);
}
