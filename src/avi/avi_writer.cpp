#include "avi/avi_writer.h"

#include "avi/work_frame.h"
#include "platform/error.h"
#include "platform/media/output/avi_video_file.h"
#include "platform/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace {

// Error numbers reported for a work bitmap that cannot be made.
constexpr int kInvalidSize = EINVAL;
constexpr int kOutOfMemory = ENOMEM;

QString hex8(int code)
{
    return QStringLiteral("%1").arg(uint32_t(code), 8, 16, QLatin1Char('0')).toUpper();
}

[[noreturn]] void raise(const QString& message) { throw KelvaraError(message); }

// The fixed texts that end in an error number carry it as data too.
[[noreturn]] void raise(const QString& message, int code) { throw AviWriterError(message + hex8(code), code); }

[[noreturn]] void raiseCannotWrite(int code)
{
    raise(QStringLiteral("Unable to write output file. Error "), code);
}

QSize defaultFrameSize()
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen() : nullptr;
    const QSize size = screen ? screen->size() : QSize(640, 480);
    return size / 10;
}

bool renamed(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file removed when the scope ends, unless the path is cleared.
struct RemovedAtEnd {
    QString path;
    RemovedAtEnd() = default;
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    ~RemovedAtEnd()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }

} // namespace

// Everything that belongs to one file, from BeginVideo to WriteVideo. The
// settings are taken when the file begins, so a change of a property while
// frames are being added cannot change the stream's format.
struct AviWriter::Session {
    AviVideoFormat format;
    bool stretch = true;
    bool direct = true;
    QString filename;
    QString tempFile;
    bool frameFailureRaised = false;

    // The files go once the output has closed them (members end in reverse order).
    RemovedAtEnd madeTempFile;   // temporary-file mode: TempFileName, made by this session
    ReplacingFile final;         // direct mode: filename under its temporary name
    AviVideoFile output;         // the file the frames go to

    bool compressing() const { return direct && !format.code.isEmpty(); }
};

AviWriter::AviWriter()
{
    const QSize size = defaultFrameSize();
    Width = size.width();
    Height = size.height();
    TempFileName = QDir::tempPath() + QStringLiteral("/~AWTemp.avi");
}

AviWriter::~AviWriter() { release(); }

void AviWriter::SetPixelFormat(AviPixelFormat format)
{
    if (!IsWritablePixelFormat(format))
        raise(QStringLiteral("Pixelformat not supported"));
    pixelFormat_ = format;
}

DibLayout AviWriter::layout() const { return DibLayout::make(Width, Height, pixelFormat_); }

CompressorTarget AviWriter::compressorTarget() const
{
    return {layout(), std::max(FrameTime, 1), std::max(TimeUnits, 1), Quality};
}

QStringList AviWriter::ListCompressors() const { return CompressorListEntries(compressorTarget(), &probes_); }

QString AviWriter::CompressorRefusal(const QString& code) const
{
    return ::CompressorRefusal(code.left(4), compressorTarget(), &probes_);
}

void AviWriter::SelectCompressor(const QString& code)
{
    const QString wanted = code.left(4);
    CompressorCode.clear();
    if (wanted.isEmpty())
        return;
    if (!LocateCompressor(wanted, compressorTarget(), &probes_))
        raise(QStringLiteral("No compressor for ") + wanted + QStringLiteral(" available"));
    CompressorCode = wanted;
}

std::optional<Compressor> AviWriter::ChosenCompressor() const
{
    if (CompressorCode.isEmpty())
        return std::nullopt;
    return LocateCompressor(CompressorCode, compressorTarget(), &probes_);
}

CompressorSettings AviWriter::CompressorSettingsFor(const QString& code) const
{
    const std::optional<Compressor> compressor = LocateCompressor(code, compressorTarget(), &probes_);
    if (!compressor)
        return {};
    const auto found = settings_.find(compressor->encoderName());
    return found == settings_.end() ? CompressorSettings{} : found->second;
}

void AviWriter::SetCompressorSettings(const QString& code, const CompressorSettings& settings)
{
    if (const std::optional<Compressor> compressor = LocateCompressor(code, compressorTarget(), &probes_))
        settings_[compressor->encoderName()] = settings;
}

void AviWriter::release()
{
    session_.reset();
    begun_ = false;
}

void AviWriter::CancelVideo() noexcept
{
    release();
    ended_ = false;
    aborted_ = false;
    frameCount_ = 0;
}

void AviWriter::BeginVideo()
{
    release();
    aborted_ = false;
    ended_ = false;
    frameCount_ = 0;

    auto session = std::make_unique<Session>();
    session->format = {layout(), FrameTime, Quality, CompressorCode, settings_, TimeUnits};
    session->stretch = Stretch;
    session->direct = DirectWrite;
    session->filename = filename;
    session->tempFile = TempFileName;

    const QString target = DirectWrite ? filename : TempFileName;
    const QString cannotDelete = QStringLiteral("Could not delete ") + target
        + QStringLiteral(" file might be in use. Try to close the folder if it's open in Explorer");
    const bool exists = QFileInfo::exists(target);
    if (exists && isDirectory(target))
        raise(cannotDelete);
    QString path = target;
    if (DirectWrite) {
        if (const int error = session->final.open(target, FileKind); error != 0) {
            if (exists)
                raise(cannotDelete);
            raise(QStringLiteral("Failed to create AVI video file. Err: $"), PosixError(error));
        }
        path = session->final.path();
    } else {
        if (exists && !QFile::remove(target))
            raise(cannotDelete);
        session->madeTempFile.path = target;
    }
    if (const int result = session->output.create(path); result < 0)
        raise(QStringLiteral("Failed to create AVI video file. Err: $"), result);
    if (FrameTime < 1 || TimeUnits < 1 || session->output.addStream() < 0)
        raise(QStringLiteral("Failed to create AVI video stream"));

    session_ = std::move(session);
    begun_ = true;
}

void AviWriter::AddFrame(const QImage& bitmap)
{
    if (aborted_)
        return;
    if (!begun_)
        raise(QStringLiteral("Video must be initialized."));
    const DibLayout& layout = session_->format.layout;
    const QString noPixels = QStringLiteral("Failed to retrieve bitmap header and pixels. Err: ");
    if (layout.width < 1 || layout.height < 1 || layout.imageSize() > kMaxAviFrameBytes)
        raise(noPixels + QString::number(kInvalidSize));
    const QImage work = ComposeWorkFrame(bitmap, layout.width, layout.height, session_->stretch);
    if (work.isNull())
        raise(noPixels + QString::number(kOutOfMemory));
    writeFrame(work);
}

void AviWriter::writeFrame(const QImage& frame)
{
    if (frameCount_ == 0)
        setUpStream();
    // Packed (and converted) here, compressed or written in the background.
    raiseFrameFailure(session_->output.addFrame(frame, frameCount_));
    ++frameCount_;
    if (frameCount_ % 20 == 0)
        reportProgress(frameCount_, 0);   // how many frames will come is not known
}

// A frame is written while the caller prepares the next, so its failure is
// raised by the following AddFrame or by EndVideo, once; WriteVideo then
// reports the file as unwritable.
void AviWriter::raiseFrameFailure(int result)
{
    if (result < 0 && !session_->frameFailureRaised) {
        session_->frameFailureRaised = true;
        raise(QStringLiteral("Failed to add Frame. Err: "), result);
    }
}

void AviWriter::setUpStream()
{
    Session& session = *session_;
    switch (session.output.start(session.format, session.compressing())) {
    case AviVideoFile::StartFailure::None: return;
    case AviVideoFile::StartFailure::NoMemory: raise(QStringLiteral("Failed to retrieve bitmap info"));
    case AviVideoFile::StartFailure::Encoder: raise(QStringLiteral("Failed to create compressed stream"));
    case AviVideoFile::StartFailure::Format: break;
    }
    // The fixed text carries the cause as data, for callers that name it.
    throw AviWriterError(QStringLiteral("Failed to set AVI stream format"), session.output.formatError());
}

void AviWriter::reportProgress(int64_t done, int64_t total)
{
    if (!ReportProgress(OnProgress, done, total))
        aborted_ = true;
}

void AviWriter::EndVideo()
{
    const bool wasBegun = begun_;
    begun_ = false;
    ended_ = true;
    if (wasBegun && session_ && !aborted_)
        raiseFrameFailure(session_->output.backgroundResult(true));
}

void AviWriter::WriteVideo()
{
    if (aborted_ || !ended_) {
        const bool finalized = ended_;
        release();
        ended_ = false;
        if (!finalized)
            raise(QStringLiteral("Video must be finalized"));
        return;
    }
    struct BackToIdle {
        AviWriter* writer;
        ~BackToIdle()
        {
            writer->release();
            writer->ended_ = false;
        }
    } backToIdle{this};
    if (!session_)
        raiseCannotWrite(PosixError(EINVAL));
    if (const int failed = session_->output.backgroundResult(true); failed < 0)
        raiseCannotWrite(failed);
    if (!session_->output.started())
        setUpStream();   // no frames at all: a file with an empty stream
    if (session_->direct)
        finishDirect();
    else
        finishFromTemporary();
}

void AviWriter::finishDirect()
{
    int result = session_->output.finish();
    if (result >= 0)
        result = PosixError(session_->final.tryCommit());
    if (result < 0)
        raiseCannotWrite(result);
}

void AviWriter::finishFromTemporary()
{
    Session& session = *session_;
    if (const int result = session.output.finish(); result < 0)
        raiseCannotWrite(result);

    const QString cannotDelete = QStringLiteral("File ") + QFileInfo(session.filename).fileName()
        + QStringLiteral(" could not be deleted. It could be in use by another application.");
    const bool exists = QFileInfo::exists(session.filename);
    if (exists && isDirectory(session.filename))
        raise(cannotDelete);
    ReplacingFile final;
    if (const int error = final.open(session.filename); error != 0) {
        if (exists)
            raise(cannotDelete);
        raiseCannotWrite(PosixError(error));
    }
    // Without a compressor the pass would copy the temporary file frame by
    // frame into the same raw stream; on the same file system the file itself
    // is moved into place instead (elsewhere the rename fails and it is copied).
    // It is flushed first: committing final flushes only the file it made.
    const bool raw = session.format.code.isEmpty();
    if (const int error = raw ? SyncFile(session.tempFile) : 0; error != 0)
        raiseCannotWrite(PosixError(error));
    if (raw && renamed(session.tempFile, final.path())) {
        reportProgress(frameCount_, frameCount_);
        if (aborted_)
            return;   // the user stopped: final removes the file, no error
        if (const int error = final.tryCommit(); error != 0)
            raiseCannotWrite(PosixError(error));
        return;
    }

    // The temporary file is deleted after this pass whatever happens.
    const ProgressReport percentDone = [this](int64_t done, int64_t total) {
        const int64_t percent = done * 100 / total;
        reportProgress(int64_t(frameCount_) * percent / 100, frameCount_);
        return !aborted_;
    };
    int result = CompressAviFile(session.tempFile, final.path(), session.format, frameCount_, percentDone);
    if (result == kAviPassStopped)
        return;   // the user stopped: no file, no error
    if (result >= 0)
        result = PosixError(final.tryCommit());
    if (result < 0)
        raiseCannotWrite(result);
}
