#include "gif/gif_import.h"

#include "gif/gif_project.h"
#include "platform/image/image_limits.h"

#include <QFile>
#include <QFileInfo>
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct ByteSource {
    const QByteArray& data;
    qsizetype position = 0;
};

int readBytes(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<ByteSource*>(gif->UserData);
    const qsizetype available = source->data.size() - source->position;
    const int count = static_cast<int>(std::min<qsizetype>(available, std::max(length, 0)));
    std::memcpy(buffer, source->data.constData() + source->position, static_cast<size_t>(count));
    source->position += count;
    return count;
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Our own words for giflib's error codes: its texts describe its internals
// ("Failed to read from given file") rather than what is wrong with the file.
QString libraryError(int code, bool dataLeft)
{
    switch (code) {
    case D_GIF_ERR_NOT_GIF_FILE:
        return QStringLiteral("it is not a GIF file");
    case D_GIF_ERR_READ_FAILED:
        // giflib also reports a frame's LZW code size above 8 bits this way;
        // a short read can only happen at the end of the data.
        return dataLeft ? QStringLiteral("the file is damaged: a frame's LZW code size is larger than 8 bits")
                        : QStringLiteral("the file is truncated");
    case D_GIF_ERR_NO_SCRN_DSCR:
    case D_GIF_ERR_NO_IMAG_DSCR:
    case D_GIF_ERR_EOF_TOO_SOON:
        return QStringLiteral("the file is truncated");
    case D_GIF_ERR_DATA_TOO_BIG:
        return QStringLiteral("the file is damaged: a frame holds more pixels than its size");
    case D_GIF_ERR_IMAGE_DEFECT:
        return QStringLiteral("the file is damaged: a frame's compressed data is invalid");
    case D_GIF_ERR_WRONG_RECORD:
        return QStringLiteral("the file is damaged: it holds a block of unknown type");
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return QStringLiteral("not enough memory");
    default:
        return QStringLiteral("the file is damaged");
    }
}

bool dataLeft(const GifFileType* gif)
{
    const auto* source = static_cast<const ByteSource*>(gif->UserData);
    return source->position < source->data.size();
}

QString libraryError(const GifFileType* gif)
{
    return libraryError(gif->Error, dataLeft(gif));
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

class FrameDecoder {
public:
    FrameDecoder(GifFileType* gif, QString name) : gif_(gif), name_(std::move(name)) {}

    // Reads records until the trailer; each frame goes to `onFrame`, the
    // error text (empty when none) is returned.
    QString run(const GifFrameSink& onFrame)
    {
        const qint64 screenWidth = gif_->SWidth;
        const qint64 screenHeight = gif_->SHeight;
        if (!ImageLimits::fits(std::max<qint64>(screenWidth, 1), std::max<qint64>(screenHeight, 1)))
            return fail(QStringLiteral("logical screen %1x%2 is too large").arg(screenWidth).arg(screenHeight));
        int frames = 0;
        int pendingDelay = 0;
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR)
                return fail(libraryError(gif_));
            if (record == TERMINATE_RECORD_TYPE)
                return frames == 0 ? fail(QStringLiteral("it holds no frames")) : QString();
            if (record == EXTENSION_RECORD_TYPE) {
                if (!readExtension(pendingDelay))
                    return fail(libraryError(gif_));
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE)
                return fail(QStringLiteral("unknown block"));
            QString problem;
            QImage picture = readImage(problem);
            if (picture.isNull())
                return fail(problem);
            ++frames;
            onFrame({std::move(picture), pendingDelay});
            pendingDelay = 0;
        }
    }

private:
    QString fail(const QString& reason) const
    {
        return QStringLiteral("The GIF file %1 could not be read completely: %2").arg(name_, reason);
    }

    bool readExtension(int& delay)
    {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            delay = block[2] | (block[3] << 8);
        while (block) {
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR)
                return false;
        }
        return true;
    }

    QImage readImage(QString& problem)
    {
        if (DGifGetImageDesc(gif_) == GIF_ERROR) {
            problem = libraryError(gif_);
            return {};
        }
        const GifImageDesc& desc = gif_->Image;
        const qint64 width = desc.Width, height = desc.Height;
        if (width <= 0 || height <= 0) {
            problem = QStringLiteral("frame %1 has no pixels").arg(gif_->ImageCount);
            return {};
        }
        if (!ImageLimits::fits(width, height)) {
            problem = QStringLiteral("frame %1 is too large").arg(gif_->ImageCount);
            return {};
        }
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
        QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
        if (picture.isNull()) {
            problem = QStringLiteral("out of memory");
            return {};
        }
        std::vector<GifPixelType> line(static_cast<size_t>(width));
        for (const int y : rowOrder(static_cast<int>(height), desc.Interlace)) {
            if (DGifGetLine(gif_, line.data(), static_cast<int>(width)) == GIF_ERROR) {
                problem = libraryError(gif_);
                return {};
            }
            writeRow(picture.scanLine(y), line, map);
        }
        return picture;
    }

    static void writeRow(uchar* out, const std::vector<GifPixelType>& indices, const ColorMapObject* map)
    {
        const int colors = map ? map->ColorCount : 0;
        for (const GifPixelType index : indices) {
            if (index < colors) {
                const GifColorType& c = map->Colors[index];
                out[0] = c.Red;
                out[1] = c.Green;
                out[2] = c.Blue;
            } else {
                // No colour table entry: grey by index, as if the map were a ramp.
                out[0] = out[1] = out[2] = index;
            }
            out += 3;
        }
    }

    GifFileType* gif_;
    QString name_;
};

} // namespace

QString DecodeGif(const QByteArray& data, const QString& name, const GifFrameSink& onFrame)
{
    ByteSource source{data};
    int error = 0;
    GifHandle gif(DGifOpen(&source, readBytes, &error));
    if (!gif)
        return QStringLiteral("The GIF file %1 could not be read: %2").arg(name, libraryError(error, source.position < data.size()));
    return FrameDecoder(gif.get(), name).run(onFrame);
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
