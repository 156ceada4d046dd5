// Kinds 77..145 and 154..159: the whole incoming picture drawn through a clip
// region built from the step's geometry (rectangles, rounded rectangles and
// winding-fill polygons). The output keeps the previous step's content, so
// each step's region only adds to what earlier steps revealed. Four kinds
// (109, 110, 154, 155) are drawn as the cross fade of kind 1.
//
// Kinds that differ only in the parameters of a shared helper (bars, shreds,
// speckles, blinds) are rows of one template each; the others are one short
// lambda per row holding the kind's shape.
#include "transitions/transition_catalogue.h"
#include "transitions/transition_regions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

using F = TransitionFamily;
using S = TransitionStep;

constexpr double kPi = std::numbers::pi;

int cx(const S& s) { return s.W / 2; }
int cy(const S& s) { return s.H / 2; }
QSize frame(const S& s) { return QSize(s.W, s.H); }

void drawThrough(S& s, const QRegion& region)
{
    s.surface.DrawThrough(s.I, region);
}

// ---- Drawn as kind 1 ------------------------------------------------------------------

void crossFade(S& s)
{
    TransitionCatalogueLookup(1)->draw(s);
}

// ---- Curved and circular wipes: one rounded rectangle ------------------------------

void roundRect(S& s, const Box& box, int ew, int eh)
{
    drawThrough(s, RoundRectRegion(box, ew, eh));
}

// Everything outside a rounded rectangle that shrinks toward the centre.
void circularWipeToCentre(S& s)
{
    const Box shrinking{s.pw - s.W / 2, s.ph - s.H / 2, (3 * s.W) / 2 - s.pw, (3 * s.H) / 2 - s.ph};
    drawThrough(s, RectRegion(s.whole()) ^ RoundRectRegion(shrinking, (s.W - s.pw) * 9 / 5, (s.H - s.ph) * 9 / 5));
}

// ---- Bars and crisscross wipes ----------------------------------------------------------
// Reach is the multiple of pw (ph) the bars grow to: 2 runs through both sets
// of bands, 1 only through the first. Without Snap the bars never jump ahead.

template <int Reach, int HKind, int VKind, bool Snap>
void bars(S& s)
{
    drawThrough(s, BarsRegion(frame(s), Reach * s.pw, Reach * s.ph, HKind, VKind, Snap ? s.u : 0));
}

// The bars that grow from the bottom right meet those from the top left.
void crisscrossBottomLeftTopRight(S& s)
{
    drawThrough(s, BarsRegion(frame(s), 2 * s.pw, 2 * s.ph, 1, 1, s.u)
                       & BarsRegion(frame(s), 2 * s.pw, 2 * s.ph, 2, 2, s.u));
}

// ---- Shreds and speckled wipes ----------------------------------------------------------

template <int HKind, int VKind>
void shreds(S& s)
{
    drawThrough(s, ShredRegion(frame(s), s.pw, s.ph, HKind, VKind));
}

template <int HKind, int VKind>
void speckles(S& s)
{
    drawThrough(s, SpeckleRegion(frame(s), s.pw, s.ph, HKind, VKind));
}

// ---- Diagonal wipes, diagonal sweeps and the starburst -----------------------------

QRegion tri(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return TriangleRegion(x1, y1, x2, y2, x3, y3);
}

// The union of the triangles.
void triangles(S& s, std::initializer_list<QRegion> parts)
{
    QRegion region;
    for (const QRegion& part : parts)
        region |= part;
    drawThrough(s, region);
}

// ---- Sweeps ------------------------------------------------------------------------------
// A fan from twelve o'clock with one point per per-cent, 3.6 degrees apart;
// Direction 1 turns clockwise on screen, -1 counter-clockwise.

template <int Direction>
void sweep(S& s)
{
    if (s.P == 0)
        return;
    const int r = static_cast<int>(std::ceil(std::sqrt(double(cx(s)) * cx(s) + double(cy(s)) * cy(s))));
    const double start = -kPi / 2;
    drawThrough(s, SectorRegion(cx(s), cy(s), r, start, start + Direction * s.P * kPi / 50, s.P));
}

// ---- Rotations: a polygon about the centre, one full turn over the transition ------

void turned(S& s, const QPolygon& points)
{
    drawThrough(s, PolygonRegion(RotatePoints(points, cx(s), cy(s), s.P * kPi / 50)));
}

void rotationalRectangle(S& s)
{
    const int x = cx(s), y = cy(s), qw = s.pw / 2, qh = s.ph / 2;
    turned(s, QPolygon({QPoint(x - qw, y - qh), QPoint(x + qw, y - qh), QPoint(x + qw, y + qh),
                        QPoint(x - qw, y + qh)}));
}

void rotationalStar(S& s)
{
    const int x = cx(s), y = cy(s), qw = s.pw / 2, qh = s.ph / 2;
    turned(s, QPolygon({QPoint(x - 2 * s.pw, y), QPoint(x - qw, y - qh), QPoint(x, y - 2 * s.ph),
                        QPoint(x + qw, y - qh), QPoint(x + 2 * s.pw, y), QPoint(x + qw, y + qh),
                        QPoint(x, y + 2 * s.ph), QPoint(x - qw, y + qh)}));
}

// ---- Uneven blinds --------------------------------------------------------------------------
// One blind per period s (pw across, ph down, at least 1), each P * s div 100
// thick, from one edge until the far edge is passed. The period grows with
// the progress, so successive steps' blinds do not line up.

enum class BlindsFrom { Left, Right, Top, Bottom };

template <BlindsFrom From>
void unevenBlinds(S& s)
{
    constexpr bool across = From == BlindsFrom::Left || From == BlindsFrom::Right;
    const int length = across ? s.W : s.H;
    const int period = std::max(across ? s.pw : s.ph, 1);
    const int thickness = s.P * period / 100;
    constexpr bool fromStart = From == BlindsFrom::Left || From == BlindsFrom::Top;
    std::vector<Box> blinds;
    if (thickness > 0) {
        blinds.reserve(size_t(length / period + 1));
        // offset: the blind's edge on the side of the starting edge, measured
        // from that edge. A blind that starts at the far edge lies outside.
        for (int offset = 0; offset < length; offset += period) {
            const int from = fromStart ? offset : length - offset - thickness;
            const int to = from + thickness;
            blinds.push_back(across ? Box{from, 0, to, s.H} : Box{0, from, s.W, to});
        }
    }
    drawThrough(s, UnionOfBoxes(blinds));
}

// ---- The rows -----------------------------------------------------------------------------

constexpr TransitionCatalogueEntry kRows[] = {
    {77, F::CurvedWipe, [](S& s) { roundRect(s, {-2 * s.W, -5, 2 * s.pw, s.H + 5}, 2 * s.W, 2 * s.W); }},
    {78, F::CurvedWipe, [](S& s) { roundRect(s, {s.W - 2 * s.pw, -5, 3 * s.W, s.H + 5}, 2 * s.W, 2 * s.W); }},
    {79, F::CurvedWipe, [](S& s) { roundRect(s, {-5, -2 * s.H, s.W + 5, 2 * s.ph}, 2 * s.H, 2 * s.H); }},
    {80, F::CurvedWipe, [](S& s) { roundRect(s, {-5, s.H - 2 * s.ph, s.W + 5, 3 * s.H}, 2 * s.H, 2 * s.H); }},
    {81, F::Bars, bars<2, 2, 0, true>},
    {82, F::Bars, bars<2, 1, 0, true>},
    {83, F::Bars, bars<2, 0, 2, true>},
    {84, F::Bars, bars<2, 0, 1, true>},
    {85, F::Bars, bars<2, 4, 0, true>},
    {86, F::Bars, bars<2, 5, 0, true>},
    {87, F::Bars, bars<2, 0, 4, true>},
    {88, F::Bars, bars<2, 0, 5, true>},
    {89, F::Bars, bars<1, 3, 0, false>},
    {90, F::Bars, bars<1, 0, 3, false>},
    {91, F::Shreds, shreds<2, 0>},
    {92, F::Shreds, shreds<1, 0>},
    {93, F::Shreds, shreds<0, 2>},
    {94, F::Shreds, shreds<0, 1>},
    {95, F::Shreds, shreds<2, 2>},
    {96, F::Shreds, shreds<1, 2>},
    {97, F::Shreds, shreds<2, 1>},
    {98, F::Shreds, shreds<1, 1>},
    {99, F::Shreds, shreds<2, 3>},
    {100, F::Shreds, shreds<1, 3>},
    {101, F::Shreds, shreds<3, 2>},
    {102, F::Shreds, shreds<3, 1>},
    {103, F::Shreds, shreds<4, 4>},
    {104, F::Shreds, shreds<3, 3>},
    {105, F::Shreds, shreds<0, 4>},
    {106, F::Shreds, shreds<4, 0>},
    {107, F::Shreds, shreds<0, 3>},
    {108, F::Shreds, shreds<3, 0>},
    {109, F::DrawnAsCrossFade, crossFade},
    {110, F::DrawnAsCrossFade, crossFade},
    {111, F::CurvedWipe, [](S& s) { roundRect(s, {-2 * s.W, -2 * s.H, 2 * s.pw, 2 * s.ph}, 2 * s.W, 2 * s.H); }},
    {112, F::CurvedWipe, [](S& s) { roundRect(s, {s.W - 2 * s.pw, -2 * s.H, 3 * s.W, 2 * s.ph}, 2 * s.W, 2 * s.H); }},
    {113, F::CurvedWipe, [](S& s) { roundRect(s, {-2 * s.W, s.H - 2 * s.ph, 2 * s.pw, 3 * s.H}, 2 * s.W, 2 * s.H); }},
    // Rounded with 2H both ways, unlike its three siblings.
    {114, F::CurvedWipe,
     [](S& s) { roundRect(s, {s.W - 2 * s.pw, s.H - 2 * s.ph, 3 * s.W, 3 * s.H}, 2 * s.H, 2 * s.H); }},
    {115, F::CurvedWipe,
     [](S& s) {
         roundRect(s, {cx(s) - s.pw, cy(s) - s.ph, cx(s) + s.pw, cy(s) + s.ph}, s.pw * 9 / 5, s.ph * 9 / 5);
     }},
    {116, F::CurvedWipe, circularWipeToCentre},
    {117, F::CrisscrossWipe, bars<2, 2, 2, true>},
    {118, F::CrisscrossWipe, bars<2, 1, 2, true>},
    {119, F::CrisscrossWipe, bars<2, 2, 1, true>},
    {120, F::CrisscrossWipe, bars<2, 1, 1, true>},
    {121, F::CrisscrossWipe, bars<2, 4, 4, true>},
    {122, F::CrisscrossWipe, bars<2, 5, 4, true>},
    {123, F::CrisscrossWipe, bars<2, 4, 5, true>},
    {124, F::CrisscrossWipe, bars<2, 5, 5, true>},
    {125, F::CrisscrossWipe, bars<1, 3, 2, true>},
    {126, F::CrisscrossWipe, bars<1, 3, 1, true>},
    {127, F::CrisscrossWipe, bars<1, 2, 3, true>},
    {128, F::CrisscrossWipe, bars<1, 3, 3, false>},
    {129, F::CrisscrossWipe, bars<1, 1, 3, true>},
    {130, F::CrisscrossWipe, crisscrossBottomLeftTopRight},
    {131, F::DiagonalWipe, [](S& s) { triangles(s, {tri(0, 0, 2 * s.pw, 0, 0, 2 * s.ph)}); }},
    {132, F::DiagonalWipe, [](S& s) { triangles(s, {tri(s.W, 0, s.W - 2 * s.pw, 0, s.W, 2 * s.ph)}); }},
    {133, F::DiagonalWipe, [](S& s) { triangles(s, {tri(0, s.H, 2 * s.pw, s.H, 0, s.H - 2 * s.ph)}); }},
    {134, F::DiagonalWipe, [](S& s) { triangles(s, {tri(s.W, s.H, s.W - 2 * s.pw, s.H, s.W, s.H - 2 * s.ph)}); }},
    {135, F::DiagonalWipe,
     [](S& s) { triangles(s, {tri(s.W, 0, 0, 0, s.W, s.ph), tri(s.W, s.H, 0, s.H, 0, s.H - s.ph)}); }},
    {136, F::DiagonalWipe,
     [](S& s) { triangles(s, {tri(0, s.H, 0, 0, s.pw, s.H), tri(s.W, s.H, s.W, 0, s.W - s.pw, 0)}); }},
    {137, F::Sweep, sweep<1>},
    {138, F::Sweep, sweep<-1>},
    // Four wedges from the centre, each opening along one edge.
    {139, F::DiagonalWipe,
     [](S& s) {
         const int x = cx(s), y = cy(s);
         triangles(s, {tri(x, y, 0, s.H, 0, s.H - s.ph), tri(0, 0, s.pw, 0, x, y),
                       tri(s.W - s.pw, s.H, x, y, s.W, s.H), tri(x, y, s.W, 0, s.W, s.ph)});
     }},
    {140, F::Rotation, rotationalRectangle},
    {141, F::Rotation, rotationalStar},
    {142, F::SpeckledWipe, speckles<2, 0>},
    {143, F::SpeckledWipe, speckles<1, 0>},
    {144, F::SpeckledWipe, speckles<0, 2>},
    {145, F::SpeckledWipe, speckles<0, 1>},
    {154, F::DrawnAsCrossFade, crossFade},
    {155, F::DrawnAsCrossFade, crossFade},
    {156, F::UnevenBlinds, unevenBlinds<BlindsFrom::Left>},
    {157, F::UnevenBlinds, unevenBlinds<BlindsFrom::Right>},
    {158, F::UnevenBlinds, unevenBlinds<BlindsFrom::Top>},
    {159, F::UnevenBlinds, unevenBlinds<BlindsFrom::Bottom>},
};

} // namespace

std::span<const TransitionCatalogueEntry> RegionKindEntries()
{
    return kRows;
}
