/*
 * Writes one compressed video stream into an MP4 or Matroska file through libavformat. create
 * builds a Session holding the muxer, the encoder and a pipeline; addFrame hands each picture to
 * the pipeline with a running index; finish drains pipeline and encoder, writes the trailer and
 * closes. Packets reach the muxer through the session's sink, which rescales their timestamps to
 * the stream's time base. finish drops the session, so until create runs again addFrame and finish
 * return EINVAL.
 */
#include "platform/media/output/container_video_file.h"

#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/dib_encoder.h"
#include "platform/media/output/quiet_log.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <vector>

QString ContainerFormatFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp4"))
        return QStringLiteral("mp4");
    if (suffix == QLatin1String("mkv"))
        return QStringLiteral("matroska");
    return {};
}

QString MediaErrorText(int code) { return ffmpeg::errorText(code); }

// Members are destroyed in reverse order, so the quiet log goes last and the muxer outlives the
// encoder.
struct ContainerVideoFile::Session {
    // Encoders such as libx264 describe themselves on stderr when they open
    // and close; the file's owner reports errors itself, so only errors get
    // through. First: it outlives the encoder's closing words.
    QuietLog quiet{AV_LOG_ERROR};
    ffmpeg::OutputFormatContext muxer;
    AVStream* stream = nullptr;
    AVRational encoderTimeBase{1, 1};
    DibEncoder encoder;
    std::optional<EncodingPipeline> pipeline;   // after the encoder and muxer it uses
    int64_t frames = 0;

    ~Session() { pipeline.reset(); }   // its jobs may still use the muxer

    int write(AVPacket* packet)
    {
        // Only one stream is ever added, so every packet goes to index 0.
        packet->stream_index = 0;
        // avformat_write_header may give the stream a time base of the muxer's own; with an
        // encoder base of 40/1000 and a stream base of 1/1000, pts 3 becomes 120.
        av_packet_rescale_ts(packet, encoderTimeBase, stream->time_base);
        return av_interleaved_write_frame(muxer.get(), packet);
    }
    PacketSink sink()
    {
        return [this](AVPacket* packet) { return write(packet); };
    }
};

ContainerVideoFile::ContainerVideoFile() = default;

ContainerVideoFile::~ContainerVideoFile() = default;

int ContainerVideoFile::create(const QString& path, const QString& container, const Compressor& compressor,
                               const AviVideoFormat& format)
{
    // A new Session replaces any earlier one, which is closed with it.
    session_ = std::make_unique<Session>();
    Session& session = *session_;
    int result = ffmpeg::makeOutputFormatContext(container.toUtf8().constData(), session.muxer);
    if (result < 0)
        return result;

    EncoderSetup setup = MakeEncoderSetup(compressor.codec, format.layout, format.frameTime, format.timeUnits,
                                          format.quality, container);
    // Settings are kept per encoder name; only a match replaces the defaults.
    const auto chosen = format.settings.find(compressor.encoderName());
    if (chosen != format.settings.end())
        setup.settings = chosen->second;
    if ((result = session.encoder.open(compressor.codec, setup)) < 0)
        return result;
    session.encoderTimeBase = session.encoder.context()->time_base;

    session.stream = avformat_new_stream(session.muxer.get(), nullptr);
    if (!session.stream)
        return AVERROR(ENOMEM);
    // Runs after the encoder is open so that its global header, when asked for, reaches the stream
    // parameters.
    if ((result = avcodec_parameters_from_context(session.stream->codecpar, session.encoder.context())) < 0)
        return result;
    session.stream->time_base = session.encoderTimeBase;
    // The inverse of the frame time: 40/1000 gives 25 fps.
    session.stream->avg_frame_rate = av_inv_q(session.encoderTimeBase);
    if ((result = avio_open(&session.muxer->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE)) < 0)
        return result;
    if ((result = avformat_write_header(session.muxer.get(), nullptr)) < 0)
        return result;
    // The pipeline comes last, so its presence marks a file whose header was written; a failed
    // create leaves none.
    session.pipeline.emplace(session.encoder, session.sink());
    return 0;
}

int ContainerVideoFile::addFrame(const QImage& frame)
{
    if (!session_ || !session_->pipeline)
        return AVERROR(EINVAL);
    Session& session = *session_;
    // The index rises even when a push fails; frames are numbered 0, 1, 2 … and these become their
    // pts.
    return session.pipeline->push(frame, session.frames++);
}

int ContainerVideoFile::finish()
{
    if (!session_ || !session_->pipeline)
        return AVERROR(EINVAL);
    Session& session = *session_;
    // Queued jobs are awaited before the flush, which uses the encoder on this thread.
    int result = session.pipeline->wait();
    if (result >= 0)
        result = session.encoder.flush(session.sink());
    if (result >= 0)
        result = av_write_trailer(session.muxer.get());
    // Write errors that avio keeps in pb->error are reported even when every call above succeeded.
    if (result >= 0 && session.muxer->pb->error < 0)
        result = session.muxer->pb->error;
    // The file is closed whatever happened before; a close error counts only when nothing failed
    // earlier.
    const int closed = avio_closep(&session.muxer->pb);
    session_.reset();
    return result < 0 ? result : std::min(closed, 0);
}
