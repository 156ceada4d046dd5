#include "platform/media/capture/live_capture.h"

#include "platform/media/capture/capture_reader.h"
#include "platform/media/capture/capture_recorder.h"
#include "platform/media/scaler_format.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// The name errors give a source by: its node, or its name for a stand-in.
QString sourceName(const CaptureSource& source)
{
    return source.devicePath.isEmpty() ? source.name : source.devicePath;
}

QString endText(const QString& name, int code)
{
    if (code == AVERROR_EOF)
        return name + QStringLiteral(": the device stopped delivering pictures");
    return name + QStringLiteral(": ") + ffmpeg::errorText(code);
}

// A decoded picture as Format_RGB32; null when it cannot be converted.
QImage toImage(const AVFrame* frame, ffmpeg::ScaleContext& scale)
{
    return ScaleFrameToImage(scale, frame, QSize(frame->width, frame->height), QImage::Format_RGB32, SWS_BILINEAR);
}

// The sound input; a system without a PulseAudio server falls back to ALSA's
// default device. Null with `error` set when neither opens.
std::unique_ptr<CaptureReader> openSound(const CaptureInput& input, const std::atomic<bool>& stop, QString& error)
{
    auto reader = std::make_unique<CaptureReader>();
    error = reader->open(input, input.url, {}, AVMEDIA_TYPE_AUDIO, &stop);
    if (error.isEmpty())
        return reader;
    if (input.format != QLatin1String("pulse"))
        return nullptr;
    reader = std::make_unique<CaptureReader>();
    const CaptureInput alsa{QStringLiteral("alsa"), QStringLiteral("default")};
    if (!reader->open(alsa, alsa.url, {}, AVMEDIA_TYPE_AUDIO, &stop).isEmpty())
        return nullptr;   // the first cause is the one worth telling
    error.clear();
    return reader;
}

} // namespace

// The threads behind one open source: the video reader, while recording with
// sound the sound reader, and the recorder they both feed.
struct LiveCapture::Feed {
    LiveCapture* owner;
    quint64 id = 0;
    CaptureSource source;
    std::atomic<bool> stopping{false};
    std::atomic<bool> audioStopping{false};
    std::mutex waitMutex;
    std::condition_variable wake;

    CaptureReader video;
    ffmpeg::ScaleContext previewScale;   // video thread only

    // The latest picture not yet taken by the owner's thread.
    std::mutex frameMutex;
    QImage pendingFrame;
    qint64 pendingTime = 0;
    bool deliveryPosted = false;

    std::mutex recordMutex;
    std::unique_ptr<CaptureRecorder> recorder;
    RecordingCounts lastCounts;   // of the recorder last finished
    std::mutex audioControl;   // starting and stopping the sound thread, from either side
    std::unique_ptr<CaptureReader> audio;

    std::thread videoThread;
    std::thread audioThread;

    ~Feed()
    {
        stopAudio();
        stopping = true;
        wake.notify_all();
        if (videoThread.joinable())
            videoThread.join();
        finishRecording();
    }

    // Waits until `deadline`; false when the feed (or, for sound, the sound) stops.
    bool waitUntil(CaptureClock::time_point deadline, const std::atomic<bool>& flag)
    {
        std::unique_lock lock(waitMutex);
        return !wake.wait_until(lock, deadline, [&] { return flag.load() || stopping.load(); });
    }

    // Reads until the input ends or the flag is set; the input's end code.
    int pump(CaptureReader& reader, const std::atomic<bool>& flag, const CaptureReader::Take& take)
    {
        const auto wait = [&](CaptureClock::time_point deadline) { return waitUntil(deadline, flag); };
        while (!flag && !stopping) {
            const int result = reader.read(wait, take);
            if (result == AVERROR(EAGAIN))
                waitUntil(CaptureClock::now() + std::chrono::milliseconds(5), flag);
            else if (result < 0)
                return result;
        }
        return 0;
    }

    void runVideo()
    {
        const int result = pump(video, stopping, [this](AVFrame* frame, int64_t time) { takeVideo(frame, time); });
        if (stopping)
            return;
        // The device is gone: keep what was recorded before anyone hears of it.
        stopAudio();
        const QString recordError = finishRecording();
        QString message = endText(sourceName(source), result);
        if (!recordError.isEmpty())
            message += QLatin1Char('\n') + recordError;
        post(message, true);
    }

    void runAudio()
    {
        const int result = pump(*audio, audioStopping, [this](AVFrame* frame, int64_t) { record(&CaptureRecorder::addAudio, frame); });
        if (audioStopping || stopping)
            return;
        const QString recordError = finishRecording();
        post(endText(source.audio.url, result) + (recordError.isEmpty() ? QString() : QLatin1Char('\n') + recordError),
             false);
    }

    void takeVideo(AVFrame* frame, int64_t time)
    {
        {
            std::lock_guard lock(recordMutex);
            if (recorder)
                if (QString error = recorder->addVideo(frame, time); !error.isEmpty())
                    failRecording(error);
        }
        QImage image = toImage(frame, previewScale);
        if (image.isNull())
            return;
        std::lock_guard lock(frameMutex);
        pendingFrame = std::move(image);
        pendingTime = time;
        if (!deliveryPosted) {
            deliveryPosted = true;
            QMetaObject::invokeMethod(owner, [owner = owner] { owner->deliverFrame(); }, Qt::QueuedConnection);
        }
    }

    void record(QString (CaptureRecorder::*add)(const AVFrame*), AVFrame* frame)
    {
        std::lock_guard lock(recordMutex);
        if (recorder)
            if (QString error = (recorder.get()->*add)(frame); !error.isEmpty())
                failRecording(error);
    }

    // Under recordMutex: ends the recording after a write failure.
    void failRecording(const QString& error)
    {
        QString message = error;
        if (QString finished = recorder->finish(); !finished.isEmpty() && finished != error)
            message += QLatin1Char('\n') + finished;
        lastCounts = recorder->counts();
        recorder.reset();
        post(message, false);
    }

    QString finishRecording()
    {
        std::lock_guard lock(recordMutex);
        if (!recorder)
            return {};
        QString error = recorder->finish();
        lastCounts = recorder->counts();
        recorder.reset();
        return error;
    }

    void stopAudio()
    {
        std::lock_guard control(audioControl);
        audioStopping = true;
        wake.notify_all();
        if (audioThread.joinable())
            audioThread.join();
        audio.reset();
        audioStopping = false;
    }

    void post(const QString& message, bool feedEnded)
    {
        QMetaObject::invokeMethod(
            owner, [owner = owner, id = id, message, feedEnded] { owner->feedFailed(id, message, feedEnded);
            },
            Qt::QueuedConnection);
    }
};

LiveCapture::LiveCapture(QObject* parent) : QObject(parent) {}

LiveCapture::~LiveCapture() = default;

bool LiveCapture::open(const CaptureSource& source, const CaptureRequest& request)
{
    close();
    source_ = source;
    error_.clear();
    auto feed = std::make_unique<Feed>();
    feed->owner = this;
    feed->id = ++feedCount_;
    feed->source = source;
    error_ = feed->video.open(source.video, sourceName(source), request, AVMEDIA_TYPE_VIDEO, &feed->stopping);
    if (!error_.isEmpty() && request.frameRate > 0) {
        // Some drivers refuse a rate they cannot keep instead of choosing the
        // nearest; the recorder paces whatever rate the device runs at.
        CaptureRequest anyRate = request;
        anyRate.frameRate = 0;
        feed->video = CaptureReader();
        if (feed->video.open(source.video, sourceName(source), anyRate, AVMEDIA_TYPE_VIDEO, &feed->stopping).isEmpty())
            error_.clear();
    }
    if (!error_.isEmpty())
        return false;
    feed->videoThread = std::thread([feed = feed.get()] { feed->runVideo(); });
    feed_ = std::move(feed);
    return true;
}

void LiveCapture::close() { dropFeed(); }

// Ends the feed, finalising a recording, and keeps that recording's counts.
void LiveCapture::dropFeed()
{
    if (!feed_)
        return;
    feed_->stopAudio();
    feed_->finishRecording();   // closing reports nothing; a failed file is not left behind
    lastCounts_ = recordingCounts();
    feed_.reset();
}

bool LiveCapture::isOpen() const { return bool(feed_); }

QSize LiveCapture::frameSize() const
{
    if (!feed_)
        return {};
    const AVCodecParameters* parameters = feed_->video.parameters();
    return QSize(parameters->width, parameters->height);
}

QString LiveCapture::formatText() const
{
    if (!feed_)
        return {};
    const QSize size = frameSize();
    return QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(feed_->video.formatName());
}

bool LiveCapture::startRecording(const RecordingSettings& settings)
{
    if (!feed_) {
        error_ = settings.path + QStringLiteral(": no video device is open");
        return false;
    }
    stopRecording();
    Feed& feed = *feed_;
    std::optional<RecorderAudio> sound;
    std::unique_ptr<CaptureReader> soundReader;
    if (settings.audio) {
        soundReader = openSound(feed.source.audio, feed.audioStopping, error_);
        if (!soundReader)
            return false;
        sound = RecorderAudio{soundReader->decoder()->sample_rate, soundReader->decoder()->ch_layout.nb_channels};
    }
    auto recorder = std::make_unique<CaptureRecorder>();
    error_ = recorder->open(settings, frameSize(), sound);
    if (!error_.isEmpty())
        return false;
    std::lock_guard control(feed.audioControl);
    {
        std::lock_guard lock(feed.recordMutex);
        feed.recorder = std::move(recorder);
    }
    if (soundReader) {
        feed.audio = std::move(soundReader);
        feed.audioThread = std::thread([&feed] { feed.runAudio(); });
    }
    return true;
}

bool LiveCapture::stopRecording()
{
    if (!feed_)
        return true;
    feed_->stopAudio();
    error_ = feed_->finishRecording();
    return error_.isEmpty();
}

bool LiveCapture::isRecording() const
{
    if (!feed_)
        return false;
    std::lock_guard lock(feed_->recordMutex);
    return bool(feed_->recorder);
}

RecordingCounts LiveCapture::recordingCounts() const
{
    if (!feed_)
        return lastCounts_;
    std::lock_guard lock(feed_->recordMutex);
    return feed_->recorder ? feed_->recorder->counts() : feed_->lastCounts;
}

void LiveCapture::deliverFrame()
{
    if (!feed_)
        return;
    QImage frame;
    qint64 time = 0;
    {
        std::lock_guard lock(feed_->frameMutex);
        frame = std::move(feed_->pendingFrame);
        feed_->pendingFrame = QImage();
        time = feed_->pendingTime;
        feed_->deliveryPosted = false;
    }
    if (!frame.isNull())
        emit frameArrived(frame, time);
}

void LiveCapture::feedFailed(quint64 feedId, const QString& message, bool feedEnded)
{
    if (!feed_ || feed_->id != feedId)
        return;   // from a feed closed since
    error_ = message;
    if (feedEnded) {
        dropFeed();
        emit failed(message);
    } else {
        emit recordingFailed(message);
    }
}
