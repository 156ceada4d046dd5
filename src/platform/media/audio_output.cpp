/*
 * Plays PCM that the decoding thread pushes through a QAudioSink, which pulls it from the internal
 * Buffer device; the bytes the sink has read serve as the playback clock. create() looks for a
 * 16-bit format with at most two channels that the default device accepts, and falls back to the
 * device's preferred rate and channel count. restart() after a seek empties the queue and arms
 * alignment, so the next push with a known position is padded or trimmed to match. resume() resets
 * the clock and starts the sink the first time it is called.
 */
#include "platform/media/audio_output.h"

#include "platform/media/media_time.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

// The PCM queue between the decoding thread and the sink. Underruns are
// filled with silence so the clock keeps the device's pace.
class AudioOutput::Buffer : public QIODevice {
public:
    explicit Buffer(int bytesPerSecond, int bytesPerFrame)
        : bytesPerSecond_(bytesPerSecond), bytesPerFrame_(bytesPerFrame)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }

    // The gap is counted in whole frames. At 48000 Hz stereo (192000 bytes a second, 4 a frame), a
    // chunk that starts half a second after the restart position is preceded by 96000 bytes of
    // silence.
    void push(const QByteArray& pcm, int64_t position)
    {
        const std::lock_guard lock(mutex_);
        QByteArray data = pcm;
        if (aligning_ && position >= 0) {
            // Bytes between the restart position and this chunk: silence to
            // add (positive) or samples to drop (negative).
            const int64_t gap = alignedBytes(position - alignPosition_);
            if (gap > 0)
                queue_.append(QByteArray(qsizetype(std::min<int64_t>(gap, maxBytes())), '\0'));
            else
                data.remove(0, qsizetype(std::min<int64_t>(-gap, data.size())));
        }
        // A push with an unknown position (-1) also ends alignment, without adjusting anything.
        aligning_ = false;
        // A chunk that would take the queue past ten seconds of sound is dropped whole, so the
        // queue never exceeds that.
        if (queue_.size() + data.size() <= maxBytes())
            queue_.append(data);
    }

    void restart(int64_t position)
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        aligning_ = true;
        alignPosition_ = position;
        consumed_ = 0;
    }

    void resetClock() { consumed_ = 0; }
    int64_t consumed() const { return consumed_; }
    int bytesPerSecond() const { return bytesPerSecond_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // The request is cut to whole frames so channels stay interleaved. The full size is always
        // returned, padded with zeros, so the sink never reaches an end of data.
        maxSize -= maxSize % bytesPerFrame_;
        const std::lock_guard lock(mutex_);
        const qint64 taken = std::min<qint64>(maxSize, queue_.size());
        std::memcpy(data, queue_.constData(), size_t(taken));
        queue_.remove(0, qsizetype(taken));
        std::memset(data + taken, 0, size_t(maxSize - taken));
        // Silence counts too, so the clock follows the device's pace even when the decoder falls
        // behind.
        consumed_ += maxSize;
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int64_t alignedBytes(int64_t mediaTime) const
    {
        // Rounded down to a frame boundary: 7 bytes at 4 bytes a frame gives 4.
        const int64_t bytes = mediaTime * bytesPerSecond_ / kMediaTimePerSecond;
        return bytes - bytes % bytesPerFrame_;
    }
    qsizetype maxBytes() const { return qsizetype(bytesPerSecond_) * 10; }

    const int bytesPerSecond_;
    const int bytesPerFrame_;
    std::mutex mutex_;
    QByteArray queue_;
    bool aligning_ = true;
    int64_t alignPosition_ = 0;
    std::atomic<int64_t> consumed_{0};
};

std::unique_ptr<AudioOutput> AudioOutput::create(AudioFormat source)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || source.sampleRate <= 0 || source.channels <= 0)
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(source.sampleRate);
    format.setChannelCount(std::min(source.channels, 2));
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        format.setChannelCount(std::min(format.channelCount(), 2));
        if (!device.isFormatSupported(format))
            return nullptr;
    }
    return std::unique_ptr<AudioOutput>(new AudioOutput(
        AudioFormat{format.sampleRate(), format.channelCount()}, format));
}

// Bytes per second are rate × channels × 2 bytes for each Int16 sample.
AudioOutput::AudioOutput(AudioFormat format, const QAudioFormat& qtFormat)
    : format_(format),
      buffer_(std::make_unique<Buffer>(format.sampleRate * format.channels * 2, format.channels * 2)),
      sink_(std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), qtFormat))
{
}

AudioOutput::~AudioOutput()
{
    sink_->stop();
}

void AudioOutput::push(const QByteArray& pcm, int64_t position)
{
    buffer_->push(pcm, position);
}

void AudioOutput::restart(int64_t position)
{
    buffer_->restart(position);
}

int64_t AudioOutput::playedTime() const
{
    // For example, 192000 bytes consumed at 192000 bytes a second is one second of media time.
    return buffer_->consumed() * kMediaTimePerSecond / buffer_->bytesPerSecond();
}

void AudioOutput::resume()
{
    // The clock restarts first, so that playedTime() counts from this resume.
    buffer_->resetClock();
    if (sink_->state() == QAudio::SuspendedState)
        sink_->resume();
    else if (sink_->state() == QAudio::StoppedState)
        sink_->start(buffer_.get());
}

void AudioOutput::suspend()
{
    if (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState)
        sink_->suspend();
}
