#include "gif/gif_import.h"

#include "gif/gif_project.h"
#include "platform/image/image_limits.h"

#include "gif/gif_canvas.h"
#include "gif/gif_lzw_decoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Reading position in the file's bytes; every read is checked against the end.
class ByteCursor {
public:
    explicit ByteCursor(const QByteArray& data)
        : data_(reinterpret_cast<const uint8_t*>(data.constData())), size_(size_t(data.size()))
    {
    }
    bool has(size_t count) const { return size_ - position_ >= count; }
    const uint8_t* here() const { return data_ + position_; }
    size_t left() const { return size_ - position_; }
    void skip(size_t count) { position_ += count; }
    uint8_t byte() { return data_[position_++]; }
    int word()
    {
        const int value = data_[position_] | (data_[position_ + 1] << 8);
        position_ += 2;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

QString truncated()
{
    return QStringLiteral("the file is truncated");
}

// The graphic control block that precedes a frame.
struct FrameControl {
    int delay = 0;         // hundredths
    int transparent = -1;  // index, -1 for none
    GifDisposal disposal = GifDisposal::Keep;
};

struct ColorTable {
    const uint8_t* rgb = nullptr;
    int colors = 0;
};

// A colour table follows its descriptor when the flag byte says so.
bool readColorTable(ByteCursor& in, int flags, ColorTable& table)
{
    if (!(flags & 0x80))
        return true;
    table.colors = 2 << (flags & 7);
    if (!in.has(size_t(table.colors) * 3))
        return false;
    table.rgb = in.here();
    in.skip(size_t(table.colors) * 3);
    return true;
}

// The rows of an interlaced frame arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

// Reads the file block by block and hands out each frame as the screen shows
// it once the frame is drawn. Nothing is allocated before its size has been
// checked against the picture budget.
class FrameDecoder {
public:
    FrameDecoder(const QByteArray& data, QString name) : in_(data), name_(std::move(name)) {}

    QString run(const GifFrameSink& onFrame)
    {
        if (const QString problem = readHeader(); !problem.isEmpty())
            return QStringLiteral("The GIF file %1 could not be read: %2").arg(name_, problem);
        if (!ImageLimits::fits(std::max<qint64>(screen_.width(), 1), std::max<qint64>(screen_.height(), 1)))
            return fail(QStringLiteral("logical screen %1x%2 is too large").arg(screen_.width()).arg(screen_.height()));
        for (;;) {
            // A file that ends after a whole frame lacks only its trailer
            // byte: browsers show every frame, and so do we.
            if (!in_.has(1))
                return frames_ == 0 ? fail(truncated()) : QString();
            const uint8_t introducer = in_.byte();
            QString problem;
            if (introducer == 0x3B)
                return frames_ == 0 ? fail(QStringLiteral("it holds no frames")) : QString();
            if (introducer == 0x21)
                problem = readExtension();
            else if (introducer == 0x2C)
                problem = readFrame(onFrame);
            else
                problem = QStringLiteral("the file is damaged: it holds a block of unknown type");
            if (!problem.isEmpty())
                return fail(problem);
        }
    }

private:
    QString fail(const QString& reason) const
    {
        return QStringLiteral("The GIF file %1 could not be read completely: %2").arg(name_, reason);
    }

    // Signature, logical screen descriptor and global colour table.
    QString readHeader()
    {
        static constexpr char kSignature[] = "GIF";
        const size_t present = std::min<size_t>(3, in_.left());
        if (std::memcmp(in_.here(), kSignature, present) != 0)
            return QStringLiteral("it is not a GIF file");
        if (!in_.has(13))
            return truncated();
        in_.skip(6);
        const int width = in_.word();
        const int height = in_.word();
        const int flags = in_.byte();
        backgroundIndex_ = in_.byte();
        in_.skip(1); // pixel aspect ratio
        screen_ = QSize(width, height);
        return readColorTable(in_, flags, global_) ? QString() : truncated();
    }

    // Extensions are skipped; a graphic control block is kept for the next frame.
    QString readExtension()
    {
        if (!in_.has(1))
            return truncated();
        const uint8_t label = in_.byte();
        if (label == 0xF9 && in_.has(5) && in_.here()[0] >= 4) {
            const uint8_t* block = in_.here() + 1;
            control_.delay = block[1] | (block[2] << 8);
            control_.transparent = (block[0] & 1) ? block[3] : -1;
            control_.disposal = GifDisposalOf((block[0] >> 2) & 7);
        }
        GifSubBlocks blocks(in_.here(), in_.left());
        const bool complete = blocks.skipRest();
        in_.skip(blocks.position());
        return complete ? QString() : truncated();
    }

    QString readFrame(const GifFrameSink& onFrame)
    {
        const int number = frames_ + 1;
        if (!in_.has(9))
            return truncated();
        const int left = in_.word(), top = in_.word();
        const int width = in_.word(), height = in_.word();
        const int flags = in_.byte();
        if (width <= 0 || height <= 0)
            return QStringLiteral("frame %1 has no pixels").arg(number);
        if (!ImageLimits::fits(width, height))
            return QStringLiteral("frame %1 is too large").arg(number);
        ColorTable local;
        if (!readColorTable(in_, flags, local) || !in_.has(1))
            return truncated();
        const int codeSize = in_.byte();
        if (!GifLzwDecoder::validMinCodeSize(codeSize))
            return QStringLiteral("the file is damaged: frame %1 has an LZW code size of %2 bits (1 to %3 are allowed)")
                .arg(number)
                .arg(codeSize)
                .arg(GifLzwDecoder::kMaxMinCodeSize);
        const QRect rect(left, top, width, height);
        if (!canvas_) {
            if (const QString problem = openCanvas(rect); !problem.isEmpty())
                return problem;
        }
        canvas_->beginFrame(rect, control_.disposal);
        const ColorTable& table = local.rgb ? local : global_;
        if (const QString problem = drawFrame(codeSize, rect, bool(flags & 0x40), GifPalette::from(table.rgb, table.colors));
            !problem.isEmpty())
            return problem;
        ++frames_;
        onFrame({canvas_->picture(), control_.delay});
        control_ = {};
        return {};
    }

    // Browsers grow a screen that is too small for the first frame (many
    // files say 0x0); later frames are clipped to it.
    QString openCanvas(const QRect& first)
    {
        const qint64 width = std::max<qint64>(screen_.width(), qint64(first.left()) + first.width());
        const qint64 height = std::max<qint64>(screen_.height(), qint64(first.top()) + first.height());
        if (!ImageLimits::fits(width, height))
            return QStringLiteral("frame 1 is too large for a screen of %1x%2").arg(width).arg(height);
        const QRgb background =
            GifCanvas::backgroundColor(global_.rgb, global_.colors, backgroundIndex_, control_.transparent >= 0);
        canvas_.emplace(QSize(int(width), int(height)), background);
        if (canvas_->picture().isNull())
            return QStringLiteral("out of memory");
        return {};
    }

    // Decodes the frame's rows onto the canvas. Data that ends early (end
    // code or last sub-block) leaves the rest of the frame as it was, as
    // browsers show it; a file that ends or a code that cannot be is an error.
    QString drawFrame(int codeSize, const QRect& rect, bool interlaced, const GifPalette& palette)
    {
        GifSubBlocks blocks(in_.here(), in_.left());
        GifLzwDecoder decoder(codeSize, blocks);
        std::vector<uint8_t> line(size_t(rect.width()));
        for (const int y : rowOrder(rect.height(), interlaced)) {
            const size_t count = decoder.read(line.data(), line.size());
            canvas_->drawRow(y, line.data(), int(count), palette, control_.transparent);
            if (decoder.status() != GifLzwDecoder::Status::Ok)
                break;
        }
        const GifLzwDecoder::Status status = decoder.status();
        const bool complete = status != GifLzwDecoder::Status::Truncated && blocks.skipRest();
        in_.skip(blocks.position());
        if (!complete)
            return truncated();
        if (status == GifLzwDecoder::Status::Invalid)
            return QStringLiteral("the file is damaged: a frame's compressed data is invalid");
        return {};
    }

    ByteCursor in_;
    QString name_;
    QSize screen_;
    int backgroundIndex_ = 0;
    ColorTable global_;
    FrameControl control_;
    std::optional<GifCanvas> canvas_;
    int frames_ = 0;
};

} // namespace

QString DecodeGif(const QByteArray& data, const QString& name, const GifFrameSink& onFrame)
{
    return FrameDecoder(data, name).run(onFrame);
}

QString DecodeGifFile(const QString& path, const GifFrameSink& onFrame)
{
    const auto unreadable = [&](const QString& reason) {
        return QStringLiteral("The GIF file %1 could not be read: %2").arg(path, reason);
    };
    // Only regular files: a device or a FIFO named .gif would never end (or
    // never start) and its size says nothing.
    const QFileInfo info(path);
    if (!info.exists())
        return unreadable(QStringLiteral("no such file"));
    if (info.isDir())
        return unreadable(QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (!info.isFile())
        return unreadable(QStringLiteral("it is not a regular file"));
    constexpr qint64 kMaxFileBytes = qint64(1) << 31;
    if (info.size() > kMaxFileBytes)
        return unreadable(QStringLiteral("the file is too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // The file may grow after the check: never read more than the cap.
    const QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes)
        return unreadable(QStringLiteral("the file is too large"));
    return DecodeGif(data, path, onFrame);
}

GifReadResult ReadGifFrames(const QByteArray& data, const QString& name)
{
    GifReadResult result;
    result.error = DecodeGif(data, name, [&](GifImportFrame frame) { result.frames.push_back(std::move(frame)); });
    return result;
}

GifReadResult ReadGifFile(const QString& path)
{
    GifReadResult result;
    result.error = DecodeGifFile(path, [&](GifImportFrame frame) { result.frames.push_back(std::move(frame)); });
    return result;
}

int ImportedFrameDelay(int lastDelayHundredths, int current)
{
    return lastDelayHundredths >= 4 && lastDelayHundredths <= 500 ? lastDelayHundredths * 10 : current;
}

QString ImportGifIntoProject(GifProject& project, const QString& path, const std::function<void()>& eachFrame)
{
    project.ImportedGifPath = path;
    project.ImportedGifName = QFileInfo(path).fileName();
    int lastDelay = -1;
    const QString error = DecodeGifFile(path, [&](GifImportFrame frame) {
        if (eachFrame)
            eachFrame();
        project.appendFrame(project.storeFrameFile(frame.picture));
        project.growTo(frame.picture.size());
        lastDelay = frame.delay;
    });
    if (lastDelay >= 0)
        project.FrameDelay = ImportedFrameDelay(lastDelay, project.FrameDelay);
    return error;
}
