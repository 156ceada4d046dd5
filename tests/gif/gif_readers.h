#pragma once
// Independent readers for the GIF tests: giflib for the file structure and
// indices, the ffmpeg tool for decoded pixels, and a plain LZW code reader.
#include "gif/gif_color_table.h"
#include "test_support.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gif_lib.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace gif_test {

struct DecodedFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<GifRgb> colors; // the local colour map as stored
    std::vector<uint8_t> indices;
    int delay = -1; // hundredths, -1 without a graphic control extension
    bool loops = false; // a NETSCAPE2.0 extension precedes the frame
};

struct DecodedGif {
    int width = 0, height = 0;
    std::vector<DecodedFrame> frames;
};

inline int readFromArray(GifFileType* gif, GifByteType* buffer, int size)
{
    auto* source = static_cast<QByteArray*>(gif->UserData);
    const int n = std::min<int>(size, source->size());
    std::memcpy(buffer, source->constData(), n);
    source->remove(0, n);
    return n;
}

// Decodes the whole file with giflib; nullopt (and a message) when giflib refuses it.
inline std::optional<DecodedGif> decodeWithGiflib(QByteArray bytes, std::string* error = nullptr)
{
    int code = 0;
    GifFileType* gif = DGifOpen(&bytes, readFromArray, &code);
    if (!gif) {
        if (error)
            *error = GifErrorString(code);
        return std::nullopt;
    }
    std::optional<DecodedGif> result;
    if (DGifSlurp(gif) == GIF_OK) {
        result.emplace();
        result->width = gif->SWidth;
        result->height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            DecodedFrame frame;
            frame.left = image.ImageDesc.Left;
            frame.top = image.ImageDesc.Top;
            frame.width = image.ImageDesc.Width;
            frame.height = image.ImageDesc.Height;
            if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
                for (int c = 0; c < map->ColorCount; ++c)
                    frame.colors.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
            }
            frame.indices.assign(image.RasterBits, image.RasterBits + size_t(frame.width) * frame.height);
            for (int e = 0; e < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = image.ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                    && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                    frame.loops = true;
                if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
                    GraphicsControlBlock control;
                    DGifExtensionToGCB(block.ByteCount, block.Bytes, &control);
                    frame.delay = control.DelayTime;
                }
            }
            result->frames.push_back(std::move(frame));
        }
    } else if (error) {
        *error = GifErrorString(gif->Error);
    }
    DGifCloseFile(gif, &code);
    return result;
}

// Every frame the ffmpeg tool decodes from the file as packed pixels of
// `pixelFormat` ("rgb24", "rgba"), each `frameSize` bytes.
inline std::vector<QByteArray> rawFramesFromFfmpeg(const QString& gifPath, const char* pixelFormat,
                                                   qsizetype frameSize)
{
    const QString raw = gifPath + QStringLiteral(".") + QLatin1String(pixelFormat);
    std::vector<QByteArray> frames;
    if (!test::runFfmpeg({"-i", gifPath, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                          QLatin1String(pixelFormat), raw}))
        return frames;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray all = file.readAll();
    for (qsizetype at = 0; frameSize > 0 && at + frameSize <= all.size(); at += frameSize)
        frames.push_back(all.mid(at, frameSize));
    return frames;
}

// Every frame the ffmpeg tool decodes from the file, as packed RGB of the
// logical screen size.
inline std::vector<QByteArray> decodeWithFfmpeg(const QString& gifPath, int width, int height)
{
    return rawFramesFromFfmpeg(gifPath, "rgb24", qsizetype(width) * height * 3);
}

// The pixels a decoder shows for a frame: its colour map applied to its indices.
inline QByteArray expandIndices(const std::vector<uint8_t>& indices, const GifColorTable& map)
{
    QByteArray rgb;
    rgb.reserve(qsizetype(indices.size()) * 3);
    for (uint8_t index : indices) {
        const GifRgb& color = map.colors[index];
        rgb.append(char(color.red)).append(char(color.green)).append(char(color.blue));
    }
    return rgb;
}

struct Code {
    int value;
    int width;
};

struct LzwStream {
    int minCodeSize = 0;
    std::vector<Code> codes; // as read, clear and end codes included
    std::vector<uint8_t> indices; // decoded
    std::vector<int> blockLengths;
    bool valid = false;
};

// Reads one image data block (minimum code size, sub-blocks, terminator)
// starting at `at` and decodes it the way a GIF decoder does.
inline LzwStream readLzw(const QByteArray& bytes, qsizetype at, qsizetype* end = nullptr)
{
    LzwStream stream;
    stream.minCodeSize = uint8_t(bytes.at(at++));
    QByteArray data;
    for (;;) {
        const int length = uint8_t(bytes.at(at++));
        if (length == 0)
            break;
        stream.blockLengths.push_back(length);
        data.append(bytes.mid(at, length));
        at += length;
    }
    if (end)
        *end = at;

    const int clear = 1 << stream.minCodeSize;
    int width = stream.minCodeSize + 1;
    int next = clear + 2;
    std::vector<std::vector<uint8_t>> table(4096);
    for (int i = 0; i < clear; ++i)
        table[i] = {uint8_t(i)};
    int previous = -1;
    qsizetype bit = 0;
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int b = 0; b < width; ++b, ++bit)
            code |= ((uint8_t(data[bit / 8]) >> (bit % 8)) & 1) << b;
        stream.codes.push_back({code, width});
        if (code == clear) {
            width = stream.minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == clear + 1) {
            stream.valid = true;
            return stream;
        }
        std::vector<uint8_t> entry;
        if (code < next && !table[code].empty())
            entry = table[code];
        else if (code == next && previous >= 0)
            entry = table[previous], entry.push_back(table[previous][0]);
        else
            return stream;
        if (previous >= 0 && next < 4096) {
            table[next] = table[previous];
            table[next].push_back(entry[0]);
            ++next;
        }
        stream.indices.insert(stream.indices.end(), entry.begin(), entry.end());
        previous = code;
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return stream;
}

} // namespace gif_test
