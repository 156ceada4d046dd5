#include "platform/media/dvd/dvd_player.h"

#include "platform/error.h"

#include <QMetaObject>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration frameTime(int num, int den)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(int64_t(1'000'000'000) * den / num));
}

} // namespace

DvdPlayer::DvdPlayer(QObject* parent) : QObject(parent) {}

DvdPlayer::~DvdPlayer() { stopThread(); }

void DvdPlayer::open(const QString& path)
{
    close();
    auto source = std::make_unique<DvdSource>(path);
    {
        const std::lock_guard lock(sourceMutex_);
        source_ = std::move(source);
        picture_ = QImage();
    }
    {
        const std::lock_guard lock(stateMutex_);
        state_ = Running;
        holding_ = quit_ = false;
    }
    ++generation_;
    thread_ = std::thread([this, generation = generation_] { loop(generation); });
}

void DvdPlayer::close()
{
    stopThread();
    const std::lock_guard lock(sourceMutex_);
    source_.reset();
}

void DvdPlayer::stopThread()
{
    {
        const std::lock_guard lock(stateMutex_);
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
        if (state_ == Paused)
            state_ = Running;
    }
    wake_.notify_all();
}

void DvdPlayer::pause()
{
    {
        const std::lock_guard lock(stateMutex_);
        if (state_ == Running)
            state_ = Paused;
    }
    wake_.notify_all();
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
    return !wake_.wait_until(lock, deadline, [this] { return quit_ || state_ != Running; });
}

void DvdPlayer::loop(uint64_t generation)
{
    auto due = Clock::now();
    while (waitToPlay()) {
        DvdSource::Step step;
        QImage picture;
        int stillSeconds = 0;
        Clock::duration oneFrame;
        try {
            const std::lock_guard lock(sourceMutex_);
            step = source_->advance();
            if (step == DvdSource::Step::Picture)
                picture = source_->picture();
            stillSeconds = source_->stillSeconds();
            oneFrame = frameTime(source_->frameRateNum(), source_->frameRateDen());
        } catch (const KelvaraError& error) {
            postFailure(error.message(), generation);
            return;
        }
        switch (step) {
        case DvdSource::Step::Picture:
            if (!waitUntil(due))
                due = Clock::now(); // paused or closing: the picture shows at once
            publish(picture);
            due = std::max(due + oneFrame, Clock::now() - 4 * oneFrame);
            break;
        case DvdSource::Step::Still:
            if (stillSeconds < 0) {
                const std::lock_guard lock(stateMutex_);
                holding_ = true;
            } else if (waitUntil(Clock::now() + std::chrono::seconds(stillSeconds))) {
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

void DvdPlayer::publish(const QImage& picture)
{
    {
        const std::lock_guard lock(sourceMutex_);
        picture_ = picture;
    }
    const std::lock_guard lock(stateMutex_);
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
