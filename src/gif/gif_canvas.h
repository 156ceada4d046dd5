#pragma once
// The logical screen of an animated GIF as a browser keeps it while playing:
// each frame is drawn at its offset, clipped to the screen, its transparent
// pixels leaving what is there, and its disposal method applied before the
// next frame is drawn. A browser's screen starts transparent and disposal 2
// clears to transparent; our pictures are opaque, so an opaque background
// colour stands in for that transparency (see GifCanvas::backgroundColor).
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>

// A frame's 256 colours as RGB triplets; indices beyond its colour table
// (or every index when the file has no table) read as a grey ramp.
struct GifPalette {
    std::array<uint8_t, 256 * 3> rgb{};
    static GifPalette from(const uint8_t* table, int colors);
};

enum class GifDisposal { Keep, Background, Previous };

// The disposal field of a graphic control block: 2 clears, 3 restores; 4 is
// read as 3 as browsers do (some encoders wrote it); 0, 1 and 5..7 keep.
GifDisposal GifDisposalOf(int field);

class GifCanvas {
public:
    // Every pixel starts as `background`. `screen` must be non-empty and
    // within the picture budget.
    GifCanvas(QSize screen, QRgb background);

    // The opaque stand-in for the transparent screen. A file whose first
    // frame has transparent pixels is made to be seen over a page, which is
    // most often white: white. Otherwise the file's own background colour
    // from its global colour table, and white when it has none.
    static QRgb backgroundColor(const uint8_t* globalTable, int globalColors, int backgroundIndex,
                                bool firstFrameTransparent);

    // Undoes the previous frame as its disposal asks, then gets ready to draw
    // a frame over `frame` (screen coordinates, may reach past the screen).
    void beginFrame(const QRect& frame, GifDisposal disposal);
    // Draws `count` indices of the frame's row `row`, starting at its left edge.
    // `transparent` is the index that leaves the canvas alone, -1 for none.
    void drawRow(int row, const uint8_t* indices, int count, const GifPalette& palette, int transparent);

    // The screen as it shows now.
    const QImage& picture() const { return image_; }

private:
    void dispose();

    QImage image_;
    QRgb background_;
    QRect frame_;              // the current frame's rectangle, clipped to the screen
    int frameLeft_ = 0, frameTop_ = 0;
    GifDisposal disposal_ = GifDisposal::Keep;
    QImage saved_;             // what the current frame covers, for GifDisposal::Previous
};
