#pragma once
// DvdOverlay: the subpicture of a DVD (subtitles, menu buttons) decoded with
// libavcodec's DVD-subtitle decoder, and drawn over a picture together with
// the highlighted button in that button's own colours.
#include "platform/media/ffmpeg_raii.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A highlighted button: its area in stored-picture coordinates (inclusive)
// and its colours as the disc gives them: four 4-bit colour-table indices
// then four 4-bit alphas, for pixel codes 3, 2, 1, 0.
struct DvdHighlight {
    QRect area;
    uint32_t colours = 0;
};

class DvdOverlay {
public:
    // The disc's 16 colours, each 0x00YYCrCb.
    void setClut(const uint32_t* entries);
    // One subpicture packet; a complete subpicture replaces the last one.
    void decode(const AVPacket* packet, AVRational timeBase);
    void clear();
    bool empty() const { return codes_.empty(); }

    // Draws the subpicture onto `picture`, which shows a stored picture of
    // `nativeSize` scaled to its own size.
    void drawOver(QImage& picture, QSize nativeSize, const std::optional<DvdHighlight>& highlight) const;

    // The RGB colour (0xffRRGGBB) of a colour-table entry 0x00YYCrCb.
    static uint32_t rgbOf(uint32_t yCrCb);

private:
    bool openDecoder();

    std::array<uint32_t, 16> clut_{};
    bool haveClut_ = false;
    ffmpeg::CodecContext decoder_;
    // The last subpicture: 2-bit pixel codes and the colour of each code.
    QRect rect_;
    std::vector<uint8_t> codes_;
    std::array<uint32_t, 4> palette_{}; // 0xAARRGGBB
};
