#include "capture/motion_recorder.h"

#include "avi/avi_writer.h"
#include "capture/capture_rules.h"
#include "platform/error.h"
#include "platform/media/output/container_video_file.h"

#include <QLocale>

namespace {

const QString kCompressor = QStringLiteral("msvc");

// The picture as the detector compares it: 24-bit RGB.
QImage as24Bit(const QImage& frame)
{
    const QImage::Format format = frame.format();
    if (format == QImage::Format_RGB888 || format == QImage::Format_BGR888)
        return frame;
    return frame.convertToFormat(QImage::Format_RGB888);
}

// Microsoft Video 1 codes blocks of 4 × 4 pixels: a frame size that is not a
// multiple of 4 loses its odd edge columns and rows instead of failing.
QSize blockSize(QSize size) { return {size.width() / 4 * 4, size.height() / 4 * 4}; }

} // namespace

QString MotionStampText(const QDateTime& time)
{
    return time.toString(CaptureDateFormat(QLocale().dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ')
                         + CaptureTimeFormat());
}

MotionRecorder::MotionRecorder(PhaseTimer& timer, Clock now) : detector_(timer), now_(std::move(now)) {}

MotionRecorder::~MotionRecorder() = default;   // an unfinished file is removed by the writer

int MotionRecorder::framesWritten() const { return writer_ ? writer_->FrameCount() : 0; }

void MotionRecorder::fail(const KelvaraError& error)
{
    const QString file = writer_->filename;
    writer_.reset();
    // The writer's fixed text, with the file it concerns and the cause in words.
    const auto* numbered = dynamic_cast<const AviWriterError*>(&error);
    if (numbered && numbered->code() < 0)
        throw KelvaraError(file + QStringLiteral(": ") + MediaErrorText(numbered->code()) + QStringLiteral(" (")
                           + error.message() + QStringLiteral(")"));
    throw KelvaraError(file + QStringLiteral(": ") + error.message());
}

void MotionRecorder::start(const QString& file, int framesPerSecond, QSize frameSize)
{
    writer_.reset();
    detector_.start();
    writer_ = std::make_unique<AviWriter>();
    writer_->filename = file;
    const QSize size = blockSize(frameSize);
    writer_->Width = size.width();
    writer_->Height = size.height();
    writer_->Stretch = false;   // centred: the same size, or cut by a few edge pixels
    writer_->FrameTime = 1;
    writer_->TimeUnits = framesPerSecond;
    pacer_ = FramePacer(framesPerSecond);
    writer_->DirectWrite = true;
    writer_->FileKind = TemporaryKind::Recording;   // a burst cannot be recorded again
    try {
        writer_->SelectCompressor(kCompressor);
        writer_->BeginVideo();
    } catch (const KelvaraError& error) {
        fail(error);
    }
}

MotionRecorder::Result MotionRecorder::addFrame(const QImage& frame, int64_t time)
{
    const QImage picture = as24Bit(frame);
    Result result{picture, detector_.addFrame(picture)};
    DrawStamp(result.picture, MotionStampText(now_()));
    if (!writer_ || !detector_.recording()) {
        pacer_.restart();   // the next burst's time starts at its own first frame
        return result;
    }
    try {
        for (int64_t copies = pacer_.take(time); copies > 0; --copies)
            writer_->AddFrame(result.picture);
    } catch (const KelvaraError& error) {
        fail(error);
    }
    return result;
}

void MotionRecorder::stop()
{
    if (!writer_)
        return;
    try {
        writer_->EndVideo();
        writer_->WriteVideo();
    } catch (const KelvaraError& error) {
        fail(error);
    }
    writer_.reset();
}
