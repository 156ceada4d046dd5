/*
 * Writes GIF streams. GifAnimation collects frames and reduces those that are not already indexed
 * to a 256-colour palette. write() then emits the header, and for each frame its extensions, image
 * descriptor and LZW data, and finally the trailer, all through a GifByteSink. Block builds each
 * little-endian structure in memory and passes it to the sink in one call. GifFileSink gathers
 * writes into chunks of at least 256 KiB. The remainder stays pending until flush() is called.
 */
#include "gif/gif_encoder.h"

#include "gif/color_reduction.h"
#include "gif/lzw_encoder.h"
#include "platform/error.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <array>

void GifFileSink::write(const uint8_t* data, size_t size)
{
    constexpr qsizetype kWriteSize = 256 * 1024;
    pending_.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Everything pending goes out once it reaches 256 KiB, so a single large write is passed on
    // whole, not split.
    if (pending_.size() >= kWriteSize)
        flush();
}

void GifFileSink::flush()
{
    file_.write(pending_);
    pending_.clear();
}

namespace {

// Little-endian block builder.
class Block {
public:
    Block& byte(int value)
    {
        bytes_.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    Block& word(int value) { return byte(value & 0xff).byte((value >> 8) & 0xff); }
    Block& text(const char* value)
    {
        while (*value)
            byte(*value++);
        return *this;
    }
    Block& colors(const GifColorTable& map)
    {
        const int depth = map.bitDepth();
        // The table is padded with black up to 2^depth entries: a count of 5 gives depth 3, so 8
        // entries of which 3 are black.
        const int padded = depth == 0 ? 0 : 1 << depth;
        for (int i = 0; i < padded; ++i) {
            const GifRgb color = i < map.count ? map.colors[i] : GifRgb{};
            byte(color.red).byte(color.green).byte(color.blue);
        }
        return *this;
    }
    void writeTo(GifByteSink& sink) const { sink.write(bytes_.data(), bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

// Flag and size field of a colour map in a packed byte: set when the map is
// not empty, size field = bit depth - 1.
int colorMapFields(const GifColorTable& map, int flag, int sortFlag)
{
    if (map.count == 0)
        return 0;
    // Example: 256 unsorted colours with flag 0x80 give 0x80 | 7 = 0x87.
    return flag | (map.optimized ? sortFlag : 0) | (map.bitDepth() - 1);
}

struct ExtensionWriter {
    Block& block;

    void operator()(const GifLoopExtension& loop) const
    {
        // Application extension: introducer 0x21, label 0xFF, then a block length of 11 covering
        // "NETSCAPE" (8 bytes) and "2.0" (3 bytes).
        block.byte(0x21).byte(0xFF).byte(0x0B).text("NETSCAPE").text("2.0");
        // A 3-byte sub-block with id 1, carrying the loop count as a word.
        block.byte(0x03).byte(0x01).word(loop.loopCount);
        if (loop.bufferSize) {
            // A 5-byte sub-block with id 2: the 32-bit buffer size goes out as its low word, then
            // its high word.
            block.byte(0x05).byte(0x02).word(*loop.bufferSize & 0xffff).word(*loop.bufferSize >> 16);
        }
        // A zero-length sub-block ends the extension.
        block.byte(0x00);
    }

    void operator()(const GifGraphicControl& control) const
    {
        // Graphic control extension: label 0xF9 and block size 4, holding the packed byte, the
        // delay word and the transparent index, then a terminator.
        block.byte(0x21).byte(0xF9).byte(0x04).byte(control.packed).word(control.delay);
        block.byte(control.transparentIndex).byte(0x00);
    }
};

} // namespace

namespace GifLayout {

void writeHeader(GifByteSink& sink, const GifScreenHeader& header, int largestDepth, bool withExtensions)
{
    // The largest bit depth among the global and all local maps, minus one. It is clamped at 0
    // when every map is empty.
    const int resolution = std::max(largestDepth - 1, 0);
    Block block;
    block.text(withExtensions ? "GIF89a" : "GIF87a").word(header.width).word(header.height);
    // Only the global-map flag (0x80) and sort flag (0x08) are kept from colorMapFields.
    // resolution goes both into bits 4..6 and into the size bits 0..2. Example: largest depth 8
    // with a global map gives 0x80 | 0x70 | 0x07 = 0xF7.
    block.byte((colorMapFields(header.globalMap, 0x80, 0x08) & 0x88) | (resolution << 4) | resolution);
    block.byte(header.backgroundIndex).byte(header.aspectRatio).colors(header.globalMap);
    block.writeTo(sink);
}

void writeExtension(GifByteSink& sink, const GifExtension& extension)
{
    Block block;
    std::visit(ExtensionWriter{block}, extension);
    block.writeTo(sink);
}

void writeImageDescriptor(GifByteSink& sink, const GifFrameBlock& frame)
{
    Block block;
    block.byte(0x2C).word(frame.left).word(frame.top).word(frame.width).word(frame.height);
    // In the image descriptor the local-map flag is 0x80 and its sort flag is 0x20.
    block.byte(colorMapFields(frame.colorMap, 0x80, 0x20)).colors(frame.colorMap);
    block.writeTo(sink);
}

void compressPixels(const GifFrameBlock& frame, const GifColorTable& globalMap, LzwEncoder& encoder,
                    std::vector<uint8_t>& out)
{
    const GifColorTable& map = frame.colorMap.count > 0 ? frame.colorMap : globalMap;
    // A frame without its own map is encoded against the global map. The LZW minimum code size is
    // at least 2, so a two-colour map of depth 1 still uses 2.
    encoder.encode(frame.pixels.data(), frame.pixels.size(), map.count, std::max(map.bitDepth(), 2), out);
}

void writeTrailer(GifByteSink& sink)
{
    const uint8_t trailer = 0x3B;
    sink.write(&trailer, 1);
}

} // namespace GifLayout

int GifAnimation::add(const QImage& picture)
{
    // GIF stores widths and heights as 16-bit words.
    if (picture.width() > 0xffff || picture.height() > 0xffff)
        throw KelvaraError("Image too large for GIF");
    GifFrameBlock frame;
    frame.width = static_cast<uint16_t>(picture.width());
    frame.height = static_cast<uint16_t>(picture.height());
    const bool mono = picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
    if (mono || picture.format() == QImage::Format_Indexed8) {
        // Mono pictures are converted so that every pixel is one byte, as the loop below copies.
        const QImage indexed = mono ? picture.convertToFormat(QImage::Format_Indexed8) : picture;
        const QList<QRgb> table = indexed.colorTable();
        frame.colorMap.count = std::min<int>(table.size(), 256);
        for (int i = 0; i < frame.colorMap.count; ++i)
            frame.colorMap.colors[i] = {uint8_t(qRed(table[i])), uint8_t(qGreen(table[i])), uint8_t(qBlue(table[i]))};
        frame.pixels.reserve(size_t(frame.width) * frame.height);
        // Only `width` bytes are taken from each scan line, leaving out Qt's row padding.
        for (int y = 0; y < indexed.height(); ++y)
            frame.pixels.insert(frame.pixels.end(), indexed.constScanLine(y), indexed.constScanLine(y) + frame.width);
    } else {
        const QImage rgb = picture.format() == QImage::Format_RGB888 ? picture
                                                                     : picture.convertToFormat(QImage::Format_RGB888);
        ReducedFrame reduced = ReduceWithSystemColors(rgb);
        frame.colorMap = reduced.palette;
        frame.pixels = std::move(reduced.indices);
    }
    return add(std::move(frame));
}

int GifAnimation::add(GifFrameBlock frame)
{
    // The logical screen grows to enclose every frame: a frame at left 10 that is 20 wide makes
    // the width at least 30.
    header_.width = std::max<uint16_t>(header_.width, frame.left + frame.width);
    header_.height = std::max<uint16_t>(header_.height, frame.top + frame.height);
    frames_.push_back(std::move(frame));
    // The returned index is what appendExtension expects.
    return static_cast<int>(frames_.size()) - 1;
}

void GifAnimation::appendExtension(int frame, const GifExtension& extension)
{
    // at() throws std::out_of_range for an index that add never returned.
    frames_.at(frame).extensions.push_back(extension);
}

void GifAnimation::write(GifByteSink& sink) const
{
    if (frames_.empty())
        throw KelvaraError("Unsupported GIF version");
    int largestDepth = header_.globalMap.bitDepth();
    bool withExtensions = false;
    for (const GifFrameBlock& frame : frames_) {
        largestDepth = std::max(largestDepth, frame.colorMap.bitDepth());
        withExtensions = withExtensions || !frame.extensions.empty();
    }
    GifLayout::writeHeader(sink, header_, largestDepth, withExtensions);
    // One encoder and one output buffer are reused for all frames. clear() keeps the buffer's
    // capacity between frames.
    LzwEncoder encoder;
    std::vector<uint8_t> data;
    for (const GifFrameBlock& frame : frames_) {
        for (const GifExtension& extension : frame.extensions)
            GifLayout::writeExtension(sink, extension);
        GifLayout::writeImageDescriptor(sink, frame);
        data.clear();
        GifLayout::compressPixels(frame, header_.globalMap, encoder, data);
        sink.write(data.data(), data.size());
    }
    GifLayout::writeTrailer(sink);
}
