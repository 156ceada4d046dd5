#pragma once
// The drawing surface of the transition engine: the few picture operations the
// transition kinds are made of, on 32-bit pictures (QImage::Format_RGB32).
//
// Every operation clips to the target picture, so no kind can write outside
// it whatever its geometry; pictures are never resized or reformatted here.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

// A rectangle given by its edges: columns left .. right - 1, rows top .. bottom - 1.
// As a stretch destination, right < left (or bottom < top) means "mirrored":
// the copy then covers columns right .. left - 1, flipped left to right.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // The covered area with mirroring undone (positive extents).
    Box normalized() const;
    QRect toRect() const { return QRect(left, top, right - left, bottom - top); }
    Box intersected(const Box& other) const;
    friend bool operator==(const Box&, const Box&) = default;
};

// The quality is chosen per copy: a halftone copy does not leave the surface
// in halftone mode for later plain copies, so a kind draws the same whatever
// ran before it.
enum class StretchMode {
    Plain,    // nearest pixel: every output pixel is a pixel of the source
    Halftone, // area averaging, for the copies that ask for smooth stretching
};

class TransitionSurface {
public:
    // Draws into target, which must be Format_RGB32 and stay alive.
    explicit TransitionSurface(QImage& target);

    // Block copy of source rectangle s of src to the same size at destination.
    void Copy(const QImage& src, const Box& s, QPoint destination);
    // Block copy of rectangle r of src to the same place.
    void Copy(const QImage& src, const Box& r) { Copy(src, r, QPoint(r.left, r.top)); }

    // Stretched copy of source rectangle s of src into destination rectangle d
    // (mirrored where d has a negative extent). s is first limited to src; an
    // empty source or destination draws nothing. Equal sizes are a plain copy.
    void Stretch(const QImage& src, const Box& s, const Box& d, StretchMode mode = StretchMode::Plain);

    // A one-pixel line along a row or a column, from `from` up to but excluding
    // `to` (the two points share x or y; other lines are not used).
    void Line(QPoint from, QPoint to, QRgb colour);

    // Draws src at (0, 0) through the clip region: only pixels inside it change.
    void DrawThrough(const QImage& src, const QRegion& clip);

private:
    void stretchPlain(const QImage& src, const Box& s, const Box& d);
    void stretchHalftone(const QImage& src, const Box& s, const Box& d);

    QImage& target_;
};

enum class MirrorAxis { LeftToRight, TopToBottom };

// Draws source rectangle s of src into destination rectangle d, mirrored along
// one axis and halftone-stretched. The mirrored destination starts one pixel
// beyond d's far edge and ends one pixel before its near edge, so it covers
// one extra column (or row) on each side of d.
void MirroredStretch(TransitionSurface& surface, const QImage& src, const Box& d, const Box& s, MirrorAxis axis);
