/*
 * Keeps the last DVD subpicture as 2-bit pixel codes with a four-entry palette and paints it onto
 * RGB888 frames. setClut() stores the disc's colour table and drops the decoder, so the next
 * decode() reopens libavcodec's DVD-subtitle decoder with those colours. decode() replaces the
 * codes and palette whenever a packet completes a subpicture. drawOver() maps each output pixel
 * back to stored-picture coordinates and blends that code's ink, using the highlight's own colours
 * inside the button.
 */
#include "platform/media/dvd/dvd_overlay.h"

#include <QStringList>
#include <algorithm>

namespace {

uint8_t clamp8(int value) { return uint8_t(std::clamp(value, 0, 255)); }

// One pixel code's colour and opacity (0..255).
struct Ink {
    uint32_t rgb = 0;
    int alpha = 0;
};

// Rounded alpha mix of one RGB888 pixel: alpha 255 gives the ink exactly, and a channel of 0 under
// 255 at alpha 128 becomes (255*128 + 127)/255 = 128.
void blend(uint8_t* pixel, const Ink& ink)
{
    const int a = ink.alpha;
    const int colour[3] = {int(ink.rgb >> 16) & 0xff, int(ink.rgb >> 8) & 0xff, int(ink.rgb) & 0xff};
    for (int c = 0; c < 3; ++c)
        pixel[c] = uint8_t((pixel[c] * (255 - a) + colour[c] * a + 127) / 255);
}

} // namespace

uint32_t DvdOverlay::rgbOf(uint32_t yCrCb)
{
    // ITU-R BT.601, limited range, as the video itself is shown.
    const int y = int((yCrCb >> 16) & 0xff) - 16;
    const int cr = int((yCrCb >> 8) & 0xff) - 128;
    const int cb = int(yCrCb & 0xff) - 128;
    // Fixed point with 8 fraction bits: white 0xEB8080 gives y = 219 and r = (298*219 + 128) >> 8
    // = 255, Y 16 gives 0, and results out of range are clamped.
    const int r = (298 * y + 409 * cr + 128) >> 8;
    const int g = (298 * y - 100 * cb - 208 * cr + 128) >> 8;
    const int b = (298 * y + 516 * cb + 128) >> 8;
    return 0xff000000u | uint32_t(clamp8(r)) << 16 | uint32_t(clamp8(g)) << 8 | clamp8(b);
}

void DvdOverlay::setClut(const uint32_t* entries)
{
    std::array<uint32_t, 16> clut{};
    std::copy(entries, entries + 16, clut.begin());
    // Reads exactly 16 entries; an identical table keeps the decoder already open.
    if (haveClut_ && clut == clut_)
        return;
    clut_ = clut;
    haveClut_ = true;
    decoder_.reset(); // opened again with the new colours
}

bool DvdOverlay::openDecoder()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    ffmpeg::CodecContext context = codec ? ffmpeg::makeCodecContext(codec) : nullptr;
    if (!context)
        return false;
    ffmpeg::Dictionary options;
    // The palette option is 16 comma-separated six-digit hex RGB colours, zero-padded so 0x00ff00
    // is written 00ff00; without a table the decoder keeps its own colours.
    if (haveClut_) {
        QStringList colours;
        for (uint32_t entry : clut_)
            colours << QString::number(rgbOf(entry) & 0xffffff, 16).rightJustified(6, QLatin1Char('0'));
        options.set("palette", colours.join(QLatin1Char(',')).toLatin1().constData());
    }
    // On failure decoder_ stays empty, so each later decode() tries to open it again.
    if (avcodec_open2(context.get(), codec, options.slot()) < 0)
        return false;
    decoder_ = std::move(context);
    return true;
}

void DvdOverlay::decode(const AVPacket* packet, AVRational timeBase)
{
    if (!decoder_ && !openDecoder())
        return;
    ffmpeg::Subtitle subtitle;
    int got = 0;
    decoder_->pkt_timebase = timeBase;
    if (avcodec_decode_subtitle2(decoder_.get(), subtitle.get(), &got, const_cast<AVPacket*>(packet)) < 0 || !got)
        return;
    const AVSubtitle* decoded = subtitle.get();
    // Only a complete subpicture gets here, and it clears the last one first, so one without a
    // usable bitmap leaves nothing drawn.
    clear();
    if (decoded->num_rects < 1 || decoded->rects[0]->type != SUBTITLE_BITMAP)
        return;
    const AVSubtitleRect* rect = decoded->rects[0];
    if (rect->w <= 0 || rect->h <= 0 || rect->nb_colors < 4)
        return;
    rect_ = QRect(rect->x, rect->y, rect->w, rect->h);
    codes_.resize(size_t(rect->w) * size_t(rect->h));
    for (int y = 0; y < rect->h; ++y) {
        const uint8_t* row = rect->data[0] + ptrdiff_t(y) * rect->linesize[0];
        // Only the low two bits are kept, so each code picks one of the four palette entries
        // copied below.
        std::transform(row, row + rect->w, codes_.begin() + ptrdiff_t(y) * rect->w, [](uint8_t c) { return c & 3; });
    }
    std::copy_n(reinterpret_cast<const uint32_t*>(rect->data[1]), 4, palette_.begin());
}

void DvdOverlay::clear()
{
    codes_.clear();
    rect_ = QRect();
}

void DvdOverlay::drawOver(QImage& picture, QSize nativeSize, const std::optional<DvdHighlight>& highlight) const
{
    if (codes_.empty() || picture.format() != QImage::Format_RGB888 || nativeSize.isEmpty())
        return;
    std::array<Ink, 4> normal, lit;
    for (int code = 0; code < 4; ++code) {
        normal[code] = {palette_[code] & 0xffffff, int(palette_[code] >> 24)};
        if (highlight) {
            // Code n takes its table index from bits 16+4n to 19+4n and its alpha from bits 4n to
            // 4n+3; the alpha nibble times 17 spans 0 to 255.
            const uint32_t index = (highlight->colours >> (16 + 4 * code)) & 0xf;
            lit[code] = {rgbOf(clut_[index]) & 0xffffff, int((highlight->colours >> (4 * code)) & 0xf) * 17};
        }
    }
    const int width = picture.width(), height = picture.height();
    for (int y = 0; y < height; ++y) {
        const int ny = int(int64_t(y) * nativeSize.height() / height);
        if (ny < rect_.top() || ny > rect_.bottom())
            continue;
        const uint8_t* codes = codes_.data() + ptrdiff_t(ny - rect_.top()) * rect_.width();
        uint8_t* row = picture.scanLine(y);
        const bool rowLit = highlight && ny >= highlight->area.top() && ny <= highlight->area.bottom();
        for (int x = 0; x < width; ++x) {
            const int nx = int(int64_t(x) * nativeSize.width() / width);
            if (nx < rect_.left() || nx > rect_.right())
                continue;
            const uint8_t code = codes[nx - rect_.left()];
            const bool inButton = rowLit && nx >= highlight->area.left() && nx <= highlight->area.right();
            const Ink& ink = inButton ? lit[code] : normal[code];
            if (ink.alpha > 0)
                blend(row + 3 * x, ink);
        }
    }
}
