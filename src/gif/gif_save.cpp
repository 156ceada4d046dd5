/*
 * Writes a GIF project as an animated GIF by running frames through a parallel, ordered pipeline.
 * Each worker thread has its own FrameEncoder, which loads a frame, composes it on a reused
 * canvas, reduces it to its own palette and LZW-compresses the indices. A single FrameStreamWriter
 * receives the encoded frames back in save order on the calling thread. It writes the header and
 * loop extension before the first frame that is present and the trailer in finish.
 * EncodeGifProject checks the delay and size before anything is written, and SaveGifProject wraps
 * it in a file that replaces the target only when committed.
 */
#include "gif/gif_save.h"

#include "gif/color_reduction.h"
#include "gif/compose_gif_frame.h"
#include "gif/gif_encoder.h"
#include "gif/ordered_pipeline.h"
#include "platform/error.h"
#include "platform/replacing_file.h"

#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <thread>

namespace {

// The largest side that fits the 16-bit width and height fields of the GIF format.
constexpr int kMaxGifSide = 0xffff;

// A frame ready to be written, or nothing when its file was missing.
struct EncodedFrame {
    bool present = false;
    GifFrameBlock frame; // descriptor and colour map; the pixels are already compressed
    std::vector<uint8_t> data;
};

// Composes, reduces and compresses frames, keeping its buffers from one
// frame to the next. One per worker thread.
class FrameEncoder {
public:
    FrameEncoder(const GifSaveProject& project, const GifFrameLoader& load)
        : project_(project), load_(load), canvas_(project.size, QImage::Format_RGB888)
    {
        // A 0 x 0 canvas is legitimately null; only a failed allocation for a real size throws.
        if (canvas_.isNull() && !project.size.isEmpty())
            throw KelvaraError(QStringLiteral("Not enough memory for a %1x%2 canvas")
                                   .arg(project.size.width()).arg(project.size.height()));
    }

    EncodedFrame operator()(const GifSaveFrame& source)
    {
        EncodedFrame encoded;
        const std::optional<QImage> picture = load_(source.path);
        if (!picture)
            return encoded;
        // With a null canvas there is nothing to compose onto, so the frame goes to the reducer as
        // is.
        if (!canvas_.isNull())
            ComposeGifFrame(canvas_, *picture, project_.background, source.offset);
        reducer_.reduce(canvas_, reduced_);
        encoded.present = true;
        encoded.frame.width = static_cast<uint16_t>(project_.size.width());
        encoded.frame.height = static_cast<uint16_t>(project_.size.height());
        encoded.frame.colorMap = reduced_.palette;
        // Lends the index buffer to the frame for compression without copying and takes it back
        // afterwards. The returned frame then has no pixels, and reduced_ reuses its allocation
        // for the next frame.
        encoded.frame.pixels.swap(reduced_.indices);
        // buffer_ keeps its capacity between frames; its contents are copied into the result.
        buffer_.clear();
        GifLayout::compressPixels(encoded.frame, GifColorTable{}, lzw_, buffer_);
        reduced_.indices.swap(encoded.frame.pixels);
        encoded.data.assign(buffer_.begin(), buffer_.end());
        return encoded;
    }

private:
    const GifSaveProject& project_;
    const GifFrameLoader& load_;
    QImage canvas_;
    SystemColorReducer reducer_;
    ReducedFrame reduced_;
    LzwEncoder lzw_;
    std::vector<uint8_t> buffer_;
};

// Writes the frames as they come, the header before the first one.
class FrameStreamWriter {
public:
    FrameStreamWriter(GifByteSink& sink, QSize size, uint16_t delay) : sink_(sink), delay_(delay)
    {
        header_.width = static_cast<uint16_t>(size.width());
        header_.height = static_cast<uint16_t>(size.height());
    }

    void write(EncodedFrame& encoded)
    {
        if (!encoded.present)
            return;
        GifFrameBlock& frame = encoded.frame;
        // The header waits for the first frame that is present, because it takes that frame's
        // colour depth; missing frames never count.
        if (written_ == 0) {
            GifLayout::writeHeader(sink_, header_, frame.colorMap.bitDepth(), true);
            // The loop-forever extension goes out once, ahead of the first frame's graphic
            // control.
            frame.extensions.push_back(GifLoopExtension{});
        }
        frame.extensions.push_back(GifGraphicControl{0, delay_, 0});
        for (const GifExtension& extension : frame.extensions)
            GifLayout::writeExtension(sink_, extension);
        GifLayout::writeImageDescriptor(sink_, frame);
        sink_.write(encoded.data.data(), encoded.data.size());
        ++written_;
    }

    void finish()
    {
        // Also raised when every frame's file was missing.
        if (written_ == 0)
            throw KelvaraError("Unsupported GIF version");
        GifLayout::writeTrailer(sink_);
    }

private:
    GifByteSink& sink_;
    GifScreenHeader header_;
    uint16_t delay_;
    int written_ = 0;
};

// Each frame in work holds its picture, the canvas, the indices and the
// compressed data (about 12 bytes a pixel); huge canvases get fewer threads
// so the working memory stays within about 1 GiB.
int threadCount(const GifSaveOptions& options, QSize size)
{
    if (options.threads > 0)
        return options.threads;
    constexpr qint64 kWorkingMemory = qint64(1) << 30;
    // Example: a 1000 x 1000 canvas gives 12,000,000 bytes a frame, and 2^30 / 36,000,000 = 29
    // threads at most, then capped by the core count.
    const qint64 perFrame = std::max<qint64>(1, 12 * qint64(size.width()) * size.height());
    const qint64 byMemory = std::max<qint64>(1, kWorkingMemory / (3 * perFrame));
    const qint64 cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return static_cast<int>(std::min(cores, byMemory));
}

} // namespace

bool GifFrameDelayValid(int milliseconds)
{
    // Both bounds are inclusive: 40 and 90000 pass, 39 fails.
    return milliseconds >= kGifMinFrameDelay && milliseconds <= kGifMaxFrameDelay;
}

QString GifFrameDelayWarning()
{
    return QStringLiteral("The frame delay should be 40...90000 millisecond.\r\nPut the correct value.");
}

QString GifSaveProposedName(const QString& importedGifPath)
{
    if (importedGifPath.isEmpty())
        return QStringLiteral("animation.gif");
    const QFileInfo imported(importedGifPath);
    // Example: "/x/anim.GIF" becomes "/x/anim.gif"; completeBaseName drops only the last suffix,
    // so "/x/a.b.gif" keeps "a.b".
    return imported.path() + u'/' + imported.completeBaseName() + QStringLiteral(".gif");
}

uint16_t GifDelayHundredths(int milliseconds)
{
    // Example: 500 ms becomes 50; 45 ms becomes 4.
    return static_cast<uint16_t>(milliseconds / 10);
}

bool EncodeGifProject(const GifSaveProject& project, const GifFrameLoader& load, GifByteSink& sink,
                      const GifSaveOptions& options)
{
    // Both checks throw before the writer exists, so the sink receives no bytes.
    if (!GifFrameDelayValid(project.frameDelay))
        throw KelvaraError(GifFrameDelayWarning());
    if (project.size.width() < 0 || project.size.height() < 0 || project.size.width() > kMaxGifSide
        || project.size.height() > kMaxGifSide)
        throw KelvaraError(QStringLiteral("Invalid GIF size %1x%2").arg(project.size.width()).arg(project.size.height()));

    const int count = static_cast<int>(project.frames.size());
    auto frameAt = [&](int k) -> const GifSaveFrame& {
        // With backward set and 3 frames, save position 0 is frame 2.
        return project.frames[project.backward ? count - 1 - k : k];
    };
    FrameStreamWriter writer(sink, project.size, GifDelayHundredths(project.frameDelay));
    // Never more threads than frames, and at least one even for an empty project.
    const int threads = std::min(threadCount(options, project.size), std::max(count, 1));
    const bool complete = RunOrdered<EncodedFrame>(
        count, threads, 2 * threads,
        [&]() -> std::function<EncodedFrame(int)> {
            // Called once per worker, so each thread gets its own encoder and buffers; shared_ptr
            // makes the returned function copyable.
            auto encoder = std::make_shared<FrameEncoder>(project, load);
            return [encoder, &frameAt](int k) { return (*encoder)(frameAt(k)); };
        },
        [&](int k, EncodedFrame& encoded) {
            writer.write(encoded);
            // The writer sees frames in order k, so progress counts frames written, not frames
            // encoded.
            return ReportProgress(options.progress, k + 1, count);
        });
    if (!complete)
        return false;
    writer.finish();
    return true;
}

bool SaveGifProject(const GifSaveProject& project, const GifFrameLoader& load, const QString& path,
                    const GifSaveOptions& options)
{
    // An uncommitted file is removed when it goes.
    ReplacingFile file(path);
    GifFileSink sink(file);
    if (!EncodeGifProject(project, load, sink, options))
        return false;
    // Flushes the sink's buffered bytes into the file before commit renames it into place.
    sink.flush();
    file.commit();
    return true;
}
