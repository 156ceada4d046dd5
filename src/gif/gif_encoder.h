#pragma once
// The GIF89a encoder: an animation of frames with their extensions, written
// to a byte sink in the GIF block layout.
#include "gif/gif_byte_sink.h"
#include "gif/gif_color_table.h"

#include "gif/lzw_encoder.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// Application extension "NETSCAPE2.0": how often the animation repeats (0 =
// forever), and a buffer-size sub-block only when a buffer size is set.
struct GifLoopExtension {
    uint16_t loopCount = 0;
    std::optional<uint32_t> bufferSize;
};

// Graphic control extension: disposal/input/transparency bits, the delay in
// hundredths of a second and the transparent index.
struct GifGraphicControl {
    uint8_t packed = 0;
    uint16_t delay = 0;
    uint8_t transparentIndex = 0;
};

using GifExtension = std::variant<GifLoopExtension, GifGraphicControl>;

// One frame: its extensions (written in the order added), the image
// descriptor's rectangle, its local colour map and one palette index per
// pixel, rows from the top.
struct GifFrameBlock {
    std::vector<GifExtension> extensions;
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    GifColorTable colorMap;
    std::vector<uint8_t> pixels;
};

// The logical screen descriptor and the global colour map.
struct GifScreenHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t backgroundIndex = 0;
    uint8_t aspectRatio = 0;
    GifColorTable globalMap;
};

enum class GifColorReduction { ReduceWithSystemColors };
enum class GifDitherMode { DitherFloydSteinberg };

class GifAnimation {
public:
    GifColorReduction colorReduction = GifColorReduction::ReduceWithSystemColors;
    GifDitherMode ditherMode = GifDitherMode::DitherFloydSteinberg;

    // Adds a picture as a new frame at (0, 0) and returns its index. An 8-bit
    // indexed picture is used as it is; any other one is colour-reduced and
    // dithered. The logical screen grows to contain the frame.
    int add(const QImage& picture);
    // Adds a frame already reduced (the save pipeline reduces in parallel).
    int add(GifFrameBlock frame);
    void appendExtension(int frame, const GifExtension& extension);

    const GifScreenHeader& header() const { return header_; }
    const std::vector<GifFrameBlock>& frames() const { return frames_; }

    // An animation without frames raises "Unsupported GIF version" before
    // anything is written.
    void write(GifByteSink& sink) const;

private:
    GifScreenHeader header_;
    std::vector<GifFrameBlock> frames_;
};

// The byte layout shared by GifAnimation::write and the streaming save path.
namespace GifLayout {

// Signature, version ("GIF89a" with extensions, else "GIF87a"), logical screen
// descriptor and global colour map. The colour resolution and size fields
// both hold the largest bit depth of any colour map minus one.
void writeHeader(GifByteSink& sink, const GifScreenHeader& header, int largestDepth, bool withExtensions);
void writeExtension(GifByteSink& sink, const GifExtension& extension);
// Image descriptor and local colour map (padded with black to 2^depth).
void writeImageDescriptor(GifByteSink& sink, const GifFrameBlock& frame);
// Appends the image data block of a frame to `out`: minimum code size, LZW
// sub-blocks, terminator. The frame's own map, or the global one without it,
// sets the code size.
void compressPixels(const GifFrameBlock& frame, const GifColorTable& globalMap, LzwEncoder& encoder,
                    std::vector<uint8_t>& out);
void writeTrailer(GifByteSink& sink);

} // namespace GifLayout
