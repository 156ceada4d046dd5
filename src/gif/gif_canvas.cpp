/*
 * Keeps the picture of a GIF's logical screen while its frames are drawn in order. beginFrame
 * first applies the previous frame's disposal to the area that frame covered: it fills the area
 * with the background, or copies the saved pixels back. It then records the new frame's rectangle
 * clipped to the screen, plus its unclipped origin. For a restore-disposal frame it also saves a
 * copy of what the frame will cover. drawRow then maps the frame's row and column numbers onto the
 * screen and paints through the palette, skipping the transparent index.
 */
#include "gif/gif_canvas.h"

#include <algorithm>
#include <cstring>

GifPalette GifPalette::from(const uint8_t* table, int colors)
{
    GifPalette palette;
    for (int index = 0; index < 256; ++index) {
        uint8_t* out = palette.rgb.data() + index * 3;
        // Example: with colors = 4, indices 0..3 come from the table and index 200 reads (200,
        // 200, 200).
        if (table && index < colors)
            std::memcpy(out, table + index * 3, 3);
        else
            out[0] = out[1] = out[2] = uint8_t(index);
    }
    return palette;
}

GifDisposal GifDisposalOf(int field)
{
    switch (field) {
    case 2:
        return GifDisposal::Background;
    case 3:
    case 4:
        return GifDisposal::Previous;
    default:
        return GifDisposal::Keep;
    }
}

GifCanvas::GifCanvas(QSize screen, QRgb background)
    : image_(screen, QImage::Format_RGB888), background_(background)
{
    image_.fill(QColor(background));
}

QRgb GifCanvas::backgroundColor(const uint8_t* globalTable, int globalColors, int backgroundIndex,
                                bool firstFrameTransparent)
{
    // A background index that lies outside the global table also falls back to white.
    if (firstFrameTransparent || !globalTable || backgroundIndex >= globalColors)
        return qRgb(255, 255, 255);
    const uint8_t* c = globalTable + backgroundIndex * 3;
    return qRgb(c[0], c[1], c[2]);
}

void GifCanvas::dispose()
{
    // Nothing to undo before the first frame, or after a frame that lay wholly off the screen.
    if (frame_.isEmpty())
        return;
    if (disposal_ == GifDisposal::Background) {
        const QColor colour(background_);
        for (int y = frame_.top(); y <= frame_.bottom(); ++y) {
            uchar* out = image_.scanLine(y) + frame_.left() * 3;
            for (int x = 0; x < frame_.width(); ++x, out += 3) {
                out[0] = uchar(colour.red());
                out[1] = uchar(colour.green());
                out[2] = uchar(colour.blue());
            }
        }
    } else if (disposal_ == GifDisposal::Previous && !saved_.isNull()) {
        const size_t bytes = size_t(frame_.width()) * 3;
        for (int y = 0; y < frame_.height(); ++y)
            std::memcpy(image_.scanLine(frame_.top() + y) + frame_.left() * 3, saved_.constScanLine(y), bytes);
    }
}

void GifCanvas::beginFrame(const QRect& frame, GifDisposal disposal)
{
    dispose();
    frame_ = frame.intersected(image_.rect());
    // The unclipped origin is kept so drawRow can turn frame-relative rows and columns into screen
    // positions.
    frameLeft_ = frame.left();
    frameTop_ = frame.top();
    disposal_ = disposal;
    // The copy is taken before any row is drawn, so disposal 3 brings back the screen as it was
    // before this frame.
    saved_ = disposal == GifDisposal::Previous && !frame_.isEmpty() ? image_.copy(frame_) : QImage();
}

void GifCanvas::drawRow(int row, const uint8_t* indices, int count, const GifPalette& palette, int transparent)
{
    const int y = frameTop_ + row;
    if (y < frame_.top() || y > frame_.bottom())
        return;
    // Columns of the row that land on the screen.
    const int first = frame_.left() - frameLeft_;
    const int end = std::min(count, frame_.right() + 1 - frameLeft_);
    uchar* out = image_.scanLine(y) + frame_.left() * 3;
    for (int x = first; x < end; ++x, out += 3) {
        const int index = indices[x];
        // Indices are 0..255, so a transparent value of -1 never matches.
        if (index == transparent)
            continue;
        const uint8_t* c = palette.rgb.data() + index * 3;
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
    }
}
