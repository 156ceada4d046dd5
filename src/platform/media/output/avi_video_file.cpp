/*
 * Each AviVideoFile call forwards to a Session that owns the format, the muxer, the encoder and
 * one background writer, and expects the order create, addStream, start, then addFrame per frame
 * and finally finish. Compressed frames go through an EncodingPipeline whose sink hands packets to
 * the muxer; uncompressed frames are packed into a small ring of DIB buffers and written by a
 * SerialWorker. CompressAviFile reads a raw AVI back with libavformat and writes each frame to a
 * new muxer, raw or through an encoder. Every step runs only while the previous one returned no
 * negative code, so the first error is the one returned.
 */
#include "platform/media/output/avi_video_file.h"

#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/avi_muxer.h"
#include "platform/media/output/compressor_list.h"
#include "platform/media/output/dib_encoder.h"
#include "platform/read_once_file.h"
#include "platform/serial_worker.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

// The header names no FFmpeg type, so these checks fail the build if its error convention or its
// frame limit stop matching AVERROR and the input padding.
static_assert(PosixError(EINVAL) == AVERROR(EINVAL), "system errors are reported as FFmpeg reports them");
static_assert(kMaxAviFrameBytes == INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE);

namespace {

// Only compressed streams name a handler FourCC; raw streams carry 0.
AviStreamHeader headerOf(const AviVideoFormat& format, bool compressed)
{
    return {compressed ? FourCCFromText(format.code) : 0u, format.frameTime, format.quality, format.timeUnits};
}

// Opens the encoder for format.code with the settings chosen for it; 0 or an error.
int openEncoder(DibEncoder& encoder, const AviVideoFormat& format)
{
    const CompressorTarget target{format.layout, format.frameTime, format.timeUnits, format.quality};
    // The first encoder of the code that passes the probe at this target is used; when none
    // passes, no encoder is opened.
    const std::optional<Compressor> compressor = LocateCompressor(format.code, target);
    if (!compressor)
        return AVERROR_ENCODER_NOT_FOUND;
    EncoderSetup setup = MakeEncoderSetup(compressor->codec, format.layout, format.frameTime, format.timeUnits,
                                          format.quality, target.container);
    // Settings stored under this encoder's name replace the defaults from MakeEncoderSetup;
    // without an entry the defaults stay.
    const auto chosen = format.settings.find(compressor->encoderName());
    if (chosen != format.settings.end())
        setup.settings = chosen->second;
    return encoder.open(compressor->codec, setup);
}

} // namespace

struct AviVideoFile::Session {
    AviVideoFormat format;
    AviMuxer muxer;
    DibEncoder encoder;
    bool compressing = false;
    int formatError = 0;
    // DIB bits of the uncompressed frames in hand: with kRawWaiting frames
    // waiting for rawWriter and one being written, one more is packed.
    static constexpr int kRawWaiting = 1;
    std::vector<std::vector<uint8_t>> dibs;

    // Frames are written in the background while the caller prepares the
    // next: compressed through the pipeline, or written raw by rawWriter.
    // Once the stream is started, the muxer belongs to them until they are
    // waited for.
    std::optional<EncodingPipeline> pipeline;
    std::optional<SerialWorker> rawWriter;

    ~Session()
    {
        pipeline.reset();   // their jobs may still use the muxer
        rawWriter.reset();
        muxer.close();
    }

    PacketSink sink()
    {
        // The sink captures this Session, which is why the destructor resets the pipeline before
        // anything else goes.
        return [this](AVPacket* packet) { return muxer.writePacket(packet); };
    }
};

AviVideoFile::AviVideoFile() : session_(std::make_unique<Session>()) {}

AviVideoFile::~AviVideoFile() = default;

int AviVideoFile::create(const QString& path) { return session_->muxer.open(path); }

int AviVideoFile::addStream() { return session_->muxer.createStream(); }

AviVideoFile::StartFailure AviVideoFile::start(const AviVideoFormat& format, bool compress)
{
    Session& session = *session_;
    session.format = format;
    session.compressing = compress;
    try {
        // The raw buffers are allocated at full image size before the header is written, so a
        // bad_alloc becomes NoMemory and nothing is written to the file.
        if (!compress)
            session.dibs.assign(Session::kRawWaiting + 2, std::vector<uint8_t>(size_t(format.layout.imageSize()), 0));
    } catch (const std::bad_alloc&) {
        return StartFailure::NoMemory;
    }
    // The encoder must be open first: startCompressed takes the stream format from its context.
    if (compress && openEncoder(session.encoder, format) < 0)
        return StartFailure::Encoder;
    const int result = compress ? session.muxer.startCompressed(session.encoder.context(), headerOf(format, true))
                                : session.muxer.startRaw(format.layout, headerOf(format, false));
    if (result < 0) {
        // StartFailure::Format alone does not say why; the code is kept for formatError.
        session.formatError = result;
        return StartFailure::Format;
    }
    // The background writer exists only after a successful start; addFrame without one returns
    // EINVAL.
    if (compress)
        session.pipeline.emplace(session.encoder, session.sink());
    else
        session.rawWriter.emplace(Session::kRawWaiting);
    return StartFailure::None;
}

bool AviVideoFile::started() const { return session_->muxer.started(); }

int AviVideoFile::formatError() const { return session_->formatError; }

int AviVideoFile::addFrame(const QImage& frame, int64_t index)
{
    Session& session = *session_;
    // Converted (or packed) here, compressed or written in the background.
    if (session.pipeline)
        return session.pipeline->push(frame, index);
    if (!session.rawWriter)
        return AVERROR(EINVAL);
    // A failed earlier write is returned here before another frame is packed.
    if (const int failed = session.rawWriter->error(); failed < 0)
        return failed;
    // Frames rotate through the three buffers by index: frame 7 uses buffer 1, last used by frame
    // 4.
    std::vector<uint8_t>& dib = session.dibs[size_t(index) % session.dibs.size()];
    PackDib(frame, session.format.layout, dib.data());
    // The job holds the buffer by reference, so it must finish before the same buffer comes round
    // again.
    session.rawWriter->submit([&session, &dib, index] {
        return session.muxer.writeRaw(dib.data(), int64_t(dib.size()), index);
    });
    return 0;
}

int AviVideoFile::backgroundResult(bool wait)
{
    Session& session = *session_;
    if (session.pipeline)
        return wait ? session.pipeline->wait() : session.pipeline->error();
    if (session.rawWriter)
        return wait ? session.rawWriter->wait() : session.rawWriter->error();
    return 0;
}

int AviVideoFile::finish()
{
    Session& session = *session_;
    int result = backgroundResult(true);
    // The delayed packets are flushed only after every pushed frame is written, keeping packets in
    // order; the muxer is finished only when both succeeded.
    if (result >= 0 && session.compressing)
        result = session.encoder.flush(session.sink());
    if (result >= 0)
        result = session.muxer.finish();
    return result;
}

int CompressAviFile(const QString& rawPath, const QString& outputPath, const AviVideoFormat& format,
                    int64_t frameCount, const ProgressReport& report)
{
    AviMuxer output;
    DibEncoder encoder;
    // An empty code copies the frames unchanged.
    const bool compress = !format.code.isEmpty();
    const PacketSink sink = [&output](AVPacket* packet) { return output.writePacket(packet); };
    int result = output.open(outputPath);
    if (result >= 0)
        result = output.createStream();
    if (result >= 0 && compress)
        result = openEncoder(encoder, format);
    if (result >= 0)
        result = compress ? output.startCompressed(encoder.context(), headerOf(format, true))
                          : output.startRaw(format.layout, headerOf(format, false));

    ffmpeg::InputFormatContext input;
    if (result >= 0)
        result = ffmpeg::openInputFormatContext(QFile::encodeName("file:" + rawPath).constData(), input);
    // The encoder compresses one frame while the next is read and converted.
    std::optional<EncodingPipeline> pipeline;
    if (result >= 0 && compress)
        pipeline.emplace(encoder, sink);
    ffmpeg::Packet packet = ffmpeg::makePacket();
    // The raw frames come in file order: the frames already read give their
    // space back, so the output's pages do not come on top of all of them.
    ReadOnceFile temporary(rawPath);
    const int64_t frameSize = format.layout.imageSize();
    for (int64_t index = 0; result >= 0 && index < frameCount; ++index) {
        result = av_read_frame(input.get(), packet.get());
        const ffmpeg::PacketUnref unref(packet.get());
        // Each packet must hold exactly one frame's bytes; any other size stops the pass as
        // invalid data.
        if (result >= 0 && packet->size != frameSize)
            result = AVERROR_INVALIDDATA;
        // Disk space before this packet's offset is given back through the read-once file.
        if (result >= 0 && packet->pos > 0)
            temporary.readUpTo(packet->pos);
        if (result >= 0)
            result = pipeline ? pipeline->push(packet->data, index) : output.writeRaw(packet->data, packet->size, index);
        // Progress is reported even for a failed frame; a stop returns at once, leaving the output
        // unfinished.
        if (!ReportProgress(report, index + 1, frameCount))
            return kAviPassStopped;
    }
    // The pipeline is drained before the encoder is flushed, so no frame is still being pushed
    // when the delayed packets come out.
    if (result >= 0 && pipeline)
        result = pipeline->wait();
    if (result >= 0 && compress)
        result = encoder.flush(sink);
    if (result >= 0)
        result = output.finish();
    return result;
}
