#pragma once
// The catalogue of transition kinds: one row per kind with its number, its
// family and the function that draws one step of it.
//
// Kinds 0..76 and 146..153 blend pixels or copy rectangles (blends, wipes,
// slides, pushes, random points and boxes, the rectangle copies); kinds
// 77..145 and 154..159 draw the incoming picture through a clip region.
// Kind 0 draws nothing.
#include "transitions/transition_geometry.h"
#include "transitions/transition_surface.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

enum class TransitionFamily {
    None,
    PixelBlend,
    EdgeWipe,
    CornerSlide,
    RowPush,
    RandomPointsAndBoxes,
    CentreWipe,
    StretchingExpand,
    RectangleWipe,
    BuildUp,
    Unroll,
    SlideIn,
    Shrink,
    Quarters,
    CurvedWipe,
    Bars,
    Shreds,
    DrawnAsCrossFade,
    CrisscrossWipe,
    DiagonalWipe,
    Sweep,
    Rotation,
    SpeckledWipe,
    PushAndSlideOut,
    UnevenBlinds,
};

QString TransitionFamilyName(TransitionFamily family);

// Everything one step of a kind may use. The pictures are W x H, Format_RGB32.
struct TransitionStep {
    int32_t a = 1;     // step, 1 <= a <= b
    int32_t b = 1;     // number of steps
    int32_t W = 1;     // frame width
    int32_t H = 1;     // frame height
    int32_t P = 0;     // Percent
    int32_t pw = 0;    // ProgressWidth, ProgressHeight and SnapUnit of the
    int32_t ph = 0;    // whole frame at P
    int32_t u = 0;
    const QImage& O;   // OutgoingImage
    const QImage& I;   // IncomingImage
    const QImage& B;   // BackgroundImage
    QImage& out;       // TransitionImage, carries over from step to step
    int32_t& pointsPlaced;
    TransitionSurface& surface;

    Box whole() const { return Box{0, 0, W, H}; }
};

using TransitionDraw = void (*)(TransitionStep& step);

struct TransitionCatalogueEntry {
    int kind;
    TransitionFamily family;
    TransitionDraw draw; // nullptr: the kind draws nothing
};

// The rows, grouped by the file that draws them.
std::span<const TransitionCatalogueEntry> PixelKindEntries();     // 0..30
std::span<const TransitionCatalogueEntry> RectangleKindEntries(); // 31..76, 146..153
std::span<const TransitionCatalogueEntry> RegionKindEntries();    // 77..145, 154..159

// Kind 1, "Cross Fade", for the kinds that are drawn exactly like it.
void DrawCrossFade(TransitionStep& step);

// The row of a kind 0..159, or nullptr for any other number.
const TransitionCatalogueEntry* TransitionCatalogueLookup(uint32_t kind);
