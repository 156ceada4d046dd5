#pragma once
// AudioOutput: the sound of a playing file on the default output device, and
// the clock the pictures follow. The sink lives on the thread that creates the
// output (the user-interface thread) and pulls PCM from a buffer that the
// decoding thread fills; push(), restart() and playedTime() are thread-safe.
#include "platform/media/audio_format.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <atomic>
#include <memory>
#include <mutex>

class QAudioSink;

class AudioOutput {
public:
    // nullptr when there is no output device or it takes no 16-bit PCM:
    // the file then plays silently on the system clock.
    static std::unique_ptr<AudioOutput> create(AudioFormat source);
    ~AudioOutput();

    AudioFormat format() const { return format_; }

    // Decoding thread: PCM whose first sample belongs at `position` (media time, -1 unknown).
    void push(const QByteArray& pcm, int64_t position);
    // After a seek: drop what is buffered; the next push is aligned to `position`.
    void restart(int64_t position);
    // Media time played since the last restart or resume (the clock).
    int64_t playedTime() const;

    // User-interface thread.
    void resume();
    void suspend();

private:
    class Buffer;
    AudioOutput(AudioFormat format, const QAudioFormat& qtFormat);

    AudioFormat format_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};
