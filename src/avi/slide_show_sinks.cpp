/*
 * Provides two SlideShowSink implementations that take frames through begin, then addFrame for
 * each frame, then finish, with cancel for abandoning a run. AviWriterSink configures a
 * caller-owned AviWriter to write straight into the temporary file and turns its exceptions into
 * errors that name the target. ContainerSink picks a compressor by code for the container the
 * target's extension implies, writes through a ContainerVideoFile, and turns negative result codes
 * into errors. Both move the temporary file over the target only at the end of finish, then report
 * one final progress step.
 */
#include "avi/slide_show_sinks.h"

#include "platform/error.h"
#include "platform/media/output/container_video_file.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <cstdio>

namespace {

// The writer's fixed text, with the file it concerns and, where the writer
// knows the failing error number, its cause in words in front.
[[noreturn]] void raiseWriterFailure(const QString& target, const KelvaraError& error)
{
    // Only an AviWriterError with a negative code gets a cause in words: "out.avi: <cause>
    // (<writer text>)". Every other error becomes "out.avi: <writer text>".
    const auto* numbered = dynamic_cast<const AviWriterError*>(&error);
    if (numbered && numbered->code() < 0)
        throw KelvaraError(target + QStringLiteral(": ") + MediaErrorText(numbered->code()) + QStringLiteral(" (")
                           + error.message() + QStringLiteral(")"));
    throw KelvaraError(target + QStringLiteral(": ") + error.message());
}

} // namespace

void AviWriterSink::begin(const QString& target, const QString& tempFile, int width, int height, int32_t frameTime)
{
    target_ = target;
    tempFile_ = tempFile;
    // The frames are compressed as they come, straight into the temporary
    // file, which finish() then moves over the target. Collecting them
    // uncompressed first and compressing them in a second pass would write
    // and read back W x H x 3 bytes a frame: most of the time of a show.
    writer_.filename = tempFile;
    // Every writer setting is stored before BeginVideo, which reads them to open the file.
    writer_.Width = width;
    writer_.Height = height;
    writer_.FrameTime = frameTime;
    writer_.Stretch = stretch_;
    writer_.DirectWrite = true;
    // The writer's own progress callback is cleared; finish reports a single completion step
    // instead.
    writer_.OnProgress = {};
    try {
        writer_.BeginVideo();
    } catch (const KelvaraError& error) {
        raiseWriterFailure(target_, error);
    }
}

void AviWriterSink::addFrame(const QImage& frame)
{
    try {
        writer_.AddFrame(frame);
    } catch (const KelvaraError& error) {
        raiseWriterFailure(target_, error);
    }
}

void AviWriterSink::finish(const ProgressReport& progress)
{
    // The count is read before the writer is closed and is used for the final (frames, frames)
    // report.
    const int64_t frames = writer_.FrameCount();
    try {
        writer_.EndVideo();
        writer_.WriteVideo();
    } catch (const KelvaraError& error) {
        raiseWriterFailure(target_, error);
    }
    // PublishFile returns a nonzero error number on failure; PosixError converts it into a code
    // that MediaErrorText can describe.
    if (const int error = PublishFile(tempFile_, target_); error != 0)
        throw KelvaraError(target_ + QStringLiteral(": ") + MediaErrorText(PosixError(error)));
    ReportProgress(progress, frames, frames);
}

void AviWriterSink::cancel() noexcept
{
    writer_.CancelVideo();
}

bool IsContainerTarget(const QString& target) { return !ContainerFormatFor(target).isEmpty(); }

QString CompressorRefusalMessage(const QString& code, const CompressorTarget& target, CompressorProbeCache* cache)
{
    // An AVI target leaves the " into …" part empty; "mp4" gives " into mp4".
    const QString into = target.container == QLatin1String("avi") ? QString() : QStringLiteral(" into ") + target.container;
    return QStringLiteral("%1 cannot write %2%3: %4").arg(code, target.describe(), into, CompressorRefusal(code, target, cache));
}

ContainerSink::ContainerSink(QString code, uint32_t quality) : code_(std::move(code)), quality_(quality) {}

// The destructor runs cancel, so a sink dropped in the middle of a run deletes its temporary file.
ContainerSink::~ContainerSink() { cancel(); }

void ContainerSink::fail(int code) const
{
    throw KelvaraError(target_ + QStringLiteral(": ") + MediaErrorText(code));
}

void ContainerSink::begin(const QString& target, const QString& tempFile, int width, int height, int32_t frameTime)
{
    target_ = target;
    tempFile_ = tempFile;
    // The count restarts, so a reused sink reports only the current run.
    frames_ = 0;
    const QString container = ContainerFormatFor(target);
    // The frame layout is always 24 bits per pixel, whatever the compressor.
    const DibLayout layout = DibLayout::make(width, height, AviPixelFormat::Bits24);
    const CompressorTarget wanted{layout, frameTime, 1000, quality_, container};
    const std::optional<Compressor> compressor = LocateCompressor(code_, wanted);
    // When no compressor fits, the error is raised before any file is created, and file_ stays as
    // it was.
    if (!compressor)
        throw KelvaraError(target + QStringLiteral(": ") + CompressorRefusalMessage(code_, wanted));
    file_ = std::make_unique<ContainerVideoFile>();
    if (const int result = file_->create(tempFile, container, *compressor, {layout, frameTime, quality_, code_, {}});
        result < 0)
        fail(result);
}

void ContainerSink::addFrame(const QImage& frame)
{
    // frames_ counts only frames the file accepted, because fail throws before the increment.
    if (const int result = file_->addFrame(frame); result < 0)
        fail(result);
    ++frames_;
}

void ContainerSink::finish(const ProgressReport& progress)
{
    // file_ is released whether finish succeeded or not. Publishing happens only when finish
    // succeeded, so the first failure is the one reported.
    int result = file_->finish();
    file_.reset();
    if (result >= 0)
        result = PosixError(PublishFile(tempFile_, target_));
    if (result < 0)
        fail(result);
    ReportProgress(progress, frames_, frames_);
}

void ContainerSink::cancel() noexcept
{
    file_.reset();
    // tempFile_ is empty until begin runs, so cancelling a sink that never began removes nothing.
    if (!tempFile_.isEmpty())
        QFile::remove(tempFile_);
}
