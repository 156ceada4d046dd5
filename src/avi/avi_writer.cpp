#include "avi/avi_writer.h"

#include "avi/avi_encoder.h"
#include "avi/avi_output.h"
#include "avi/compressor_list.h"
#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/read_once_file.h"
#include "platform/serial_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Error numbers reported for a work bitmap that cannot be made.
constexpr int kInvalidSize = EINVAL;
constexpr int kOutOfMemory = ENOMEM;

QString hex8(int code)
{
    return QStringLiteral("%1").arg(uint32_t(code), 8, 16, QLatin1Char('0')).toUpper();
}

[[noreturn]] void raise(const QString& message) { throw KelvaraError(message); }

[[noreturn]] void raiseCannotWrite(int code)
{
    raise(QStringLiteral("Unable to write output file. Error ") + hex8(code));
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

// A new file written under a unique temporary name beside its final name and
// renamed over it only by commit(); otherwise it is removed on destruction.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile()
    {
        if (!path_.isEmpty())
            QFile::remove(path_);
    }

    // Creates the temporary file; 0 or AVERROR(errno).
    int create(const QString& finalPath)
    {
        finalPath_ = finalPath;
        if (finalPath.isEmpty())
            return AVERROR(ENOENT);
        const QFileInfo target(finalPath);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = target.absolutePath() + QStringLiteral("/.") + target.fileName()
                + QStringLiteral(".") + QString::number(QRandomGenerator::global()->generate(), 36);
            const int fd = ::open(QFile::encodeName(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                path_ = candidate;
                return 0;
            }
            if (errno != EEXIST)
                return AVERROR(errno);
        }
        return AVERROR(EEXIST);
    }

    const QString& path() const { return path_; }

    // Renames the file over the final name; 0 or AVERROR(errno).
    int commit()
    {
        if (!renamed(path_, finalPath_))
            return AVERROR(errno);
        path_.clear();
        return 0;
    }

private:
    QString finalPath_;
    QString path_;
};

bool isDirectory(const QString& path) { return QFileInfo(path).isDir(); }


} // namespace

// Everything that belongs to one file, from BeginVideo to WriteVideo. The
// settings are taken when the file begins, so a change of a property while
// frames are being added cannot change the stream's format.
struct AviWriter::Session {
    DibLayout layout;
    bool stretch = true;
    bool direct = true;
    int32_t frameTime = 1000;
    uint32_t quality = 0;
    QString code;
    QString filename;
    QString tempFile;
    bool madeTempFile = false;
    bool frameFailureRaised = false;

    ReplacingFile final;       // direct mode: filename under its temporary name
    AviOutput output;          // the file the frames go to
    DibEncoder encoder;        // direct mode with a compressor
    bool compressing = false;
    // DIB bits of the frames in hand: with kRawWaiting frames waiting for
    // rawWriter and one being written, one more is packed; the pipeline
    // converts each frame before the next is packed and needs only one.
    static constexpr int kRawWaiting = 1;
    std::vector<std::vector<uint8_t>> dibs;

    // Frames are written in the background while the caller prepares the
    // next: compressed through the pipeline, or written raw by rawWriter.
    // Once the stream is set up, output belongs to them until they are
    // waited for.
    std::optional<EncodingPipeline> pipeline;
    std::optional<SerialWorker> rawWriter;

    ~Session()
    {
        pipeline.reset();   // their jobs may still use the output
        rawWriter.reset();
        output.close();
        if (madeTempFile)
            QFile::remove(tempFile);
    }

    // The first failure of a frame written in the background, 0 if none;
    // with waitForAll once every frame added is written.
    int backgroundResult(bool waitForAll)
    {
        if (pipeline)
            return waitForAll ? pipeline->wait() : pipeline->error();
        if (rawWriter)
            return waitForAll ? rawWriter->wait() : rawWriter->error();
        return 0;
    }

    int keyFrameEvery() const { return std::max<int>(1, int(Round(1000.0 / frameTime))); }

    AviStreamHeader header(bool compressed) const
    {
        return {compressed ? FourCCFromText(code) : 0u, frameTime, quality};
    }

    // Opens the encoder for `code`; 0 or an AVERROR code.
    int openEncoder(DibEncoder& target, const std::map<QString, CompressorSettings>& settings) const
    {
        const std::optional<Compressor> compressor = LocateCompressor(code, layout);
        if (!compressor)
            return AVERROR_ENCODER_NOT_FOUND;
        EncoderSetup setup{layout, frameTime, keyFrameEvery(), quality, {}};
        const auto remembered = settings.find(QString::fromUtf8(compressor->codec->name));
        if (remembered != settings.end())
            setup.settings = remembered->second;
        return target.open(compressor->codec, setup);
    }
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

QStringList AviWriter::ListCompressors() const { return CompressorListEntries(layout()); }

void AviWriter::SelectCompressor(const QString& code)
{
    const QString wanted = code.left(4);
    CompressorCode.clear();
    if (wanted.isEmpty())
        return;
    if (!LocateCompressor(wanted, layout()))
        raise(QStringLiteral("No compressor for ") + wanted + QStringLiteral(" available"));
    CompressorCode = wanted;
}

CompressorSettings AviWriter::CompressorSettingsFor(const QString& code) const
{
    const std::optional<Compressor> compressor = LocateCompressor(code, layout());
    if (!compressor)
        return {};
    const auto found = settings_.find(QString::fromUtf8(compressor->codec->name));
    return found == settings_.end() ? CompressorSettings{} : found->second;
}

void AviWriter::SetCompressorSettings(const QString& code, const CompressorSettings& settings)
{
    if (const std::optional<Compressor> compressor = LocateCompressor(code, layout()))
        settings_[QString::fromUtf8(compressor->codec->name)] = settings;
}

void AviWriter::release()
{
    session_.reset();
    begun_ = false;
}

void AviWriter::BeginVideo()
{
    release();
    aborted_ = false;
    ended_ = false;
    frameCount_ = 0;

    auto session = std::make_unique<Session>();
    session->layout = layout();
    session->stretch = Stretch;
    session->direct = DirectWrite;
    session->frameTime = FrameTime;
    session->quality = Quality;
    session->code = CompressorCode;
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
        if (const int result = session->final.create(target); result < 0) {
            if (exists)
                raise(cannotDelete);
            raise(QStringLiteral("Failed to create AVI video file. Err: $") + hex8(result));
        }
        path = session->final.path();
    } else {
        if (exists && !QFile::remove(target))
            raise(cannotDelete);
        session->madeTempFile = true;
    }
    if (const int result = session->output.open(path); result < 0)
        raise(QStringLiteral("Failed to create AVI video file. Err: $") + hex8(result));
    if (FrameTime < 1 || session->output.createStream() < 0)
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
    const DibLayout& layout = session_->layout;
    const QString noPixels = QStringLiteral("Failed to retrieve bitmap header and pixels. Err: ");
    if (layout.width < 1 || layout.height < 1 || layout.imageSize() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        raise(noPixels + QString::number(kInvalidSize));
    const QImage work = ComposeWorkFrame(bitmap, layout.width, layout.height, session_->stretch);
    if (work.isNull())
        raise(noPixels + QString::number(kOutOfMemory));
    writeFrame(work);
}

void AviWriter::writeFrame(const QImage& frame)
{
    Session& session = *session_;
    if (frameCount_ == 0)
        setUpStream();
    raiseFrameFailure(session.backgroundResult(false));
    const int64_t index = frameCount_;
    // Packed (and converted) here, compressed or written in the background.
    if (session.pipeline && session.encoder.takesPictures(frame.format())) {
        raiseFrameFailure(session.pipeline->push(frame, index));   // no DIB needed
    } else if (session.pipeline) {
        std::vector<uint8_t>& dib = session.dibs.front();
        PackDib(frame, session.layout, dib.data());
        raiseFrameFailure(session.pipeline->push(dib.data(), index));
    } else {
        std::vector<uint8_t>& dib = session.dibs[size_t(index) % session.dibs.size()];
        PackDib(frame, session.layout, dib.data());
        session.rawWriter->submit([&session, &dib, index] {
            return session.output.writeRaw(dib.data(), int64_t(dib.size()), index);
        });
    }
    ++frameCount_;
    if (frameCount_ % 20 == 0)
        reportProgress(frameCount_);
}

// A frame is written while the caller prepares the next, so its failure is
// raised by the following AddFrame or by EndVideo, once; WriteVideo then
// reports the file as unwritable.
void AviWriter::raiseFrameFailure(int result)
{
    if (result < 0 && !session_->frameFailureRaised) {
        session_->frameFailureRaised = true;
        raise(QStringLiteral("Failed to add Frame. Err: ") + hex8(result));
    }
}

void AviWriter::setUpStream()
{
    Session& session = *session_;
    session.compressing = session.direct && !session.code.isEmpty();
    try {
        const size_t frames = session.compressing ? 1 : Session::kRawWaiting + 2;
        session.dibs.assign(frames, std::vector<uint8_t>(size_t(session.layout.imageSize()), 0));
    } catch (const std::bad_alloc&) {
        raise(QStringLiteral("Failed to retrieve bitmap info"));
    }
    if (session.compressing && session.openEncoder(session.encoder, settings_) < 0)
        raise(QStringLiteral("Failed to create compressed stream"));
    const int result = session.compressing
        ? session.output.startCompressed(session.encoder.context(), session.header(true))
        : session.output.startRaw(session.layout, session.header(false));
    if (result < 0)
        raise(QStringLiteral("Failed to set AVI stream format"));
    const PacketSink sink = [&session](AVPacket* packet) { return session.output.writePacket(packet); };
    if (session.compressing)
        session.pipeline.emplace(session.encoder, sink);
    else
        session.rawWriter.emplace(Session::kRawWaiting);
}

void AviWriter::reportProgress(int32_t frameCount)
{
    if (OnProgress)
        OnProgress(frameCount, aborted_);
}

void AviWriter::EndVideo()
{
    const bool wasBegun = begun_;
    begun_ = false;
    ended_ = true;
    if (wasBegun && session_ && !aborted_)
        raiseFrameFailure(session_->backgroundResult(true));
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
        raiseCannotWrite(AVERROR(EINVAL));
    if (const int failed = session_->backgroundResult(true); failed < 0)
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
    Session& session = *session_;
    int result = 0;
    if (session.compressing)
        result = session.encoder.flush([&session](AVPacket* packet) { return session.output.writePacket(packet); });
    if (result >= 0)
        result = session.output.finish();
    if (result >= 0)
        result = session.final.commit();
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
    if (const int result = final.create(session.filename); result < 0) {
        if (exists)
            raise(cannotDelete);
        raiseCannotWrite(result);
    }
    // Without a compressor the pass would copy the temporary file frame by
    // frame into the same raw stream; on the same file system the file itself
    // is moved into place instead (elsewhere the rename fails and it is copied).
    if (session.code.isEmpty() && renamed(session.tempFile, final.path())) {
        reportProgress(frameCount_);
        if (aborted_)
            return;   // the user stopped: final removes the file, no error
        if (const int result = final.commit(); result < 0)
            raiseCannotWrite(result);
        return;
    }

    AviOutput output;
    DibEncoder encoder;
    const bool compress = !session.code.isEmpty();
    const PacketSink sink = [&output](AVPacket* packet) { return output.writePacket(packet); };
    int result = output.open(final.path());
    if (result >= 0)
        result = output.createStream();
    if (result >= 0 && compress)
        result = session.openEncoder(encoder, settings_);
    if (result >= 0)
        result = compress ? output.startCompressed(encoder.context(), session.header(true))
                          : output.startRaw(session.layout, session.header(false));

    ffmpeg::InputFormatContext input;
    if (result >= 0) {
        AVFormatContext* context = nullptr;
        result = avformat_open_input(&context, QFile::encodeName("file:" + session.tempFile).constData(), nullptr,
                                     nullptr);
        input.reset(context);
    }
    // The encoder compresses one frame while the next is read and converted.
    std::optional<EncodingPipeline> pipeline;
    if (result >= 0 && compress)
        pipeline.emplace(encoder, sink);
    ffmpeg::Packet packet = ffmpeg::makePacket();
    // The temporary file is deleted after this pass whatever happens, and its
    // frames come in file order: the frames already read give their space
    // back, so the output's pages do not come on top of all of them.
    ReadOnceFile temporary(session.tempFile);
    const int64_t frameSize = session.layout.imageSize();
    for (int64_t index = 0; result >= 0 && index < frameCount_; ++index) {
        result = av_read_frame(input.get(), packet.get());
        if (result >= 0 && packet->size != frameSize)
            result = AVERROR_INVALIDDATA;
        if (result >= 0 && packet->pos > 0)
            temporary.readUpTo(packet->pos);
        if (result >= 0)
            result = pipeline ? pipeline->push(packet->data, index) : output.writeRaw(packet->data, packet->size, index);
        av_packet_unref(packet.get());
        const int percent = int((index + 1) * 100 / frameCount_);
        reportProgress(int32_t(int64_t(frameCount_) * percent / 100));
        if (aborted_)
            return;   // the user stopped: no file, no error
    }
    if (result >= 0 && pipeline)
        result = pipeline->wait();
    if (result >= 0 && compress)
        result = encoder.flush(sink);
    if (result >= 0)
        result = output.finish();
    if (result >= 0)
        result = final.commit();
    if (result < 0)
        raiseCannotWrite(result);
}
