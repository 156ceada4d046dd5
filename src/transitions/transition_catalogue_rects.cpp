// Kinds 31..76 and 146..153: rectangles of the incoming picture copied or
// stretched into place, sized by ProgressSize (pw, ph, u) at the step's
// Percent. Source and destination are (left, top, right, bottom); equal sizes
// make a plain copy, anything else a nearest-pixel stretch, and the unrolls
// use the halftone mirrored stretch.
#include "transitions/transition_catalogue.h"

#include <algorithm>

namespace {

using F = TransitionFamily;
using S = TransitionStep;

// Rectangle of I into rectangle of the output.
void put(S& s, const Box& source, const Box& destination)
{
    s.surface.Stretch(s.I, source, destination);
}

// Plain copy of a rectangle of I to the same place.
void copy(S& s, const Box& box)
{
    s.surface.Copy(s.I, box);
}

// The whole of I moved so that its top-left corner is at (x, y).
void moveTo(S& s, int x, int y)
{
    s.surface.Copy(s.I, s.whole(), QPoint(x, y));
}

// ---- Build-ups ---------------------------------------------------------------------
// The reached part is copied; a strip of I next to its edge (n div u wide) is
// smeared over the rest. At P = 0 the SnapUnit u is 0 and the strip width is
// undefined: then only the (empty) reached part is drawn and no smear.

int stripWidth(int n, int u)
{
    return n / u;
}

void buildUpFromLeft(S& s)
{
    copy(s, {s.W - s.pw, 0, s.W, s.H});
    if (s.u > 0)
        put(s, {std::max(s.W - s.pw - stripWidth(s.W, s.u), 0), 0, s.W - s.pw, s.H}, {0, 0, s.W - s.pw, s.H});
}

void buildUpFromRight(S& s)
{
    copy(s, {0, 0, s.pw, s.H});
    if (s.u > 0)
        put(s, {s.pw, 0, std::min(stripWidth(s.W, s.u) + s.pw, s.W), s.H}, {s.pw, 0, s.W, s.H});
}

void buildUpFromTop(S& s)
{
    copy(s, {0, s.H - s.ph, s.W, s.H});
    if (s.u > 0)
        put(s, {0, std::max(s.H - s.ph - stripWidth(s.H, s.u), 0), s.W, s.H - s.ph}, {0, 0, s.W, s.H - s.ph});
}

void buildUpFromBottom(S& s)
{
    copy(s, {0, 0, s.W, s.ph});
    if (s.u > 0)
        put(s, {0, s.ph, s.W, std::min(stripWidth(s.H, s.u) + s.ph, s.H)}, {0, s.ph, s.W, s.H});
}

// ---- Unrolls --------------------------------------------------------------------------

// The width of the roll in front of the revealed part p of n.
int rollWidth(int p, int n)
{
    if (p < n / 5)
        return p / 2;
    if (n < n / 5 + p)
        return (n - p) / 2;
    return n / 10;
}

void unrollFromLeft(S& s)
{
    const int e = rollWidth(s.pw, s.W);
    MirroredStretch(s.surface, s.I, {s.pw, 0, s.pw + e, s.H}, {s.pw + e, 0, s.pw + 2 * e, s.H},
                    MirrorAxis::LeftToRight);
    copy(s, {0, 0, s.pw, s.H});
}

void unrollFromRight(S& s)
{
    const int e = rollWidth(s.pw, s.W);
    const int edge = s.W - s.pw;
    const int l = edge - e;
    MirroredStretch(s.surface, s.I, {l, 0, edge, s.H}, {2 * l - edge, 0, l, s.H}, MirrorAxis::LeftToRight);
    copy(s, {edge, 0, s.W, s.H});
}

void unrollFromTop(S& s)
{
    const int e = rollWidth(s.ph, s.H);
    MirroredStretch(s.surface, s.I, {0, s.ph, s.W, s.ph + e}, {0, s.ph + e, s.W, s.ph + 2 * e},
                    MirrorAxis::TopToBottom);
    copy(s, {0, 0, s.W, s.ph});
}

void unrollFromBottom(S& s)
{
    const int e = rollWidth(s.ph, s.H);
    const int edge = s.H - s.ph;
    const int t = edge - e;
    MirroredStretch(s.surface, s.I, {0, t, s.W, edge}, {0, 2 * t - edge, s.W, t}, MirrorAxis::TopToBottom);
    copy(s, {0, edge, s.W, s.H});
}

// ---- Quarters -------------------------------------------------------------------------

void quartersWipe(S& s)
{
    const int qw = s.pw / 2;
    const int qh = s.ph / 2;
    copy(s, {0, 0, qw + 1, qh + 1});
    copy(s, {0, s.H - qh - 1, qw + 1, s.H});
    copy(s, {s.W - qw - 1, s.H - qh - 1, s.W, s.H});
    copy(s, {s.W - qw - 1, 0, s.W, qh + 1});
}

void quartersExpand(S& s)
{
    const int hw1 = s.W / 2 + 1;
    const int hh1 = s.H / 2 + 1;
    const int qw = s.pw / 2;
    const int qh = s.ph / 2;
    put(s, {0, 0, hw1, hh1}, {0, 0, qw + 1, qh + 1});
    put(s, {0, hh1, hw1, s.H}, {0, s.H - qh, qw + 1, s.H});
    put(s, {hw1, hh1, s.W, s.H}, {s.W - qw, s.H - qh, s.W, s.H});
    put(s, {hw1, 0, s.W, hh1}, {s.W - qw, 0, s.W, qh + 1});
}

void quartersSlide(S& s)
{
    const int hw1 = s.W / 2 + 1;
    const int hh1 = s.H / 2 + 1;
    const int qw = s.pw / 2;
    const int qh = s.ph / 2;
    put(s, {0, 0, hw1, hh1}, {(s.pw - s.W) / 2, 0, qw + 1, hh1});
    put(s, {s.W / 2 - 1, 0, s.W, hh1}, {s.W / 2 - 1, (s.ph - s.H) / 2, s.W, qh + 1});
    put(s, {hw1, s.H / 2 - 1, s.W, s.H}, {s.W - qw, s.H / 2 - 1, s.W + (s.W - s.pw) / 2, s.H});
    put(s, {0, hh1, hw1, s.H}, {0, s.H - qh, hw1, s.H + (s.H - s.ph) / 2});
}

// ---- Push and slide out / push and squeeze ------------------------------------------------
// The moving picture is the outgoing one, so that the frames pass from O to I;
// the entering strip is I.

void pushOut(S& s, const Box& movingFrom, const Box& movingTo, const Box& enteringFrom, const Box& enteringTo)
{
    s.surface.Stretch(s.O, movingFrom, movingTo);
    put(s, enteringFrom, enteringTo);
}

constexpr TransitionCatalogueEntry kRows[] = {
    // Stretching expands
    {31, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, 0, s.pw, s.H}); }},
    {32, F::StretchingExpand, [](S& s) { put(s, s.whole(), {s.W - s.pw, 0, s.W, s.H}); }},
    {33, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, 0, s.W, s.ph}); }},
    {34, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, s.H - s.ph, s.W, s.H}); }},
    {35, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, 0, s.pw, s.ph}); }},
    {36, F::StretchingExpand, [](S& s) { put(s, s.whole(), {s.W - s.pw, 0, s.W, s.ph}); }},
    {37, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, s.H - s.ph, s.pw, s.H}); }},
    {38, F::StretchingExpand, [](S& s) { put(s, s.whole(), {s.W - s.pw, s.H - s.ph, s.W, s.H}); }},
    {39, F::StretchingExpand, [](S& s) { put(s, {s.W - s.pw, 0, s.W, s.H}, {s.pw - s.W, 0, s.W, s.H}); }},
    {40, F::StretchingExpand, [](S& s) { put(s, {0, 0, s.pw, s.H}, {0, 0, 2 * s.W - s.pw, s.H}); }},
    {41, F::StretchingExpand, [](S& s) { put(s, {0, s.H - s.ph, s.W, s.H}, {0, s.ph - s.H, s.W, s.H}); }},
    {42, F::StretchingExpand, [](S& s) { put(s, {0, 0, s.W, s.ph}, {0, 0, s.W, 2 * s.H - s.ph}); }},
    {43, F::StretchingExpand,
     [](S& s) { put(s, {(s.W - s.pw) / 2, 0, (s.W + s.pw) / 2, s.H}, {s.pw - s.W, 0, 2 * s.W - s.pw, s.H}); }},
    {44, F::StretchingExpand,
     [](S& s) { put(s, {0, (s.H - s.ph) / 2, s.W, (s.H + s.ph) / 2}, {0, s.ph - s.H, s.W, 2 * s.H - s.ph}); }},
    {45, F::StretchingExpand,
     [](S& s) {
         put(s, {0, 0, s.W / 2 + 1, s.H}, {0, 0, s.pw / 2 + 1, s.H});
         put(s, {s.W / 2, 0, s.W, s.H}, {s.W - s.pw / 2 - 1, 0, s.W, s.H});
     }},
    {46, F::StretchingExpand,
     [](S& s) {
         put(s, {0, 0, s.W, s.H / 2 + 1}, {0, 0, s.W, s.ph / 2 + 1});
         put(s, {0, s.H / 2, s.W, s.H}, {0, s.H - s.ph / 2 - 1, s.W, s.H});
     }},
    {47, F::StretchingExpand, [](S& s) { put(s, s.whole(), {0, (s.H - s.ph) / 2, s.W, (s.H + s.ph) / 2}); }},
    {48, F::StretchingExpand, [](S& s) { put(s, s.whole(), {(s.W - s.pw) / 2, 0, (s.W + s.pw) / 2, s.H}); }},
    // Rectangle wipes
    {49, F::RectangleWipe, [](S& s) { copy(s, {0, 0, s.pw, s.ph}); }},
    {50, F::RectangleWipe, [](S& s) { copy(s, {s.W - s.pw, 0, s.W, s.ph}); }},
    {51, F::RectangleWipe, [](S& s) { copy(s, {0, s.H - s.ph, s.pw, s.H}); }},
    {52, F::RectangleWipe, [](S& s) { copy(s, {s.W - s.pw, s.H - s.ph, s.W, s.H}); }},
    {53, F::RectangleWipe, [](S& s) { copy(s, {0, (s.H - s.ph) / 2, s.W, (s.H + s.ph) / 2}); }},
    {54, F::RectangleWipe,
     [](S& s) {
         copy(s, {0, 0, s.pw / 2 + 1, s.H});
         copy(s, {s.W - s.pw / 2 - 1, 0, s.W, s.H});
     }},
    {55, F::RectangleWipe, [](S& s) { copy(s, {(s.W - s.pw) / 2, 0, (s.W + s.pw) / 2, s.H}); }},
    // Build-ups
    {56, F::BuildUp, buildUpFromLeft},
    {57, F::BuildUp, buildUpFromRight},
    {58, F::BuildUp, buildUpFromTop},
    {59, F::BuildUp, buildUpFromBottom},
    // Unrolls
    {60, F::Unroll, unrollFromLeft},
    {61, F::Unroll, unrollFromRight},
    {62, F::Unroll, unrollFromTop},
    {63, F::Unroll, unrollFromBottom},
    // Slide-ins
    {64, F::SlideIn, [](S& s) { moveTo(s, s.pw - s.W, 0); }},
    {65, F::SlideIn, [](S& s) { moveTo(s, s.W - s.pw, 0); }},
    {66, F::SlideIn, [](S& s) { moveTo(s, 0, s.ph - s.H); }},
    {67, F::SlideIn, [](S& s) { moveTo(s, 0, s.H - s.ph); }},
    {68, F::SlideIn,
     [](S& s) {
         copy(s, {0, 0, s.W, s.ph / 2 + 1});
         copy(s, {0, s.H - s.ph / 2 - 1, s.W, s.H});
     }},
    // Shrinks
    {69, F::Shrink, [](S& s) { put(s, {0, 0, s.pw, s.ph}, {0, 0, 2 * s.W - s.pw, 2 * s.H - s.ph}); }},
    {70, F::Shrink, [](S& s) { put(s, {s.W - s.pw, 0, s.W, s.ph}, {s.pw - s.W, 0, s.W, 2 * s.H - s.ph}); }},
    {71, F::Shrink, [](S& s) { put(s, {0, s.H - s.ph, s.pw, s.H}, {0, s.ph - s.H, 2 * s.W - s.pw, s.H}); }},
    {72, F::Shrink, [](S& s) { put(s, {s.W - s.pw, s.H - s.ph, s.W, s.H}, {s.pw - s.W, s.ph - s.H, s.W, s.H}); }},
    {73, F::Shrink,
     [](S& s) {
         put(s, {(s.W - s.pw) / 2, (s.H - s.ph) / 2, (s.W + s.pw) / 2, (s.H + s.ph) / 2},
             {s.pw - s.W, s.ph - s.H, 2 * s.W - s.pw, 2 * s.H - s.ph});
     }},
    // Quarters
    {74, F::Quarters, quartersWipe},
    {75, F::Quarters, quartersExpand},
    {76, F::Quarters, quartersSlide},
    // Push and slide out, push and squeeze
    {146, F::PushAndSlideOut,
     [](S& s) { pushOut(s, {s.pw, 0, s.W, s.H}, {0, 0, s.W - s.pw, s.H}, {0, 0, s.pw, s.H}, {s.W - s.pw, 0, s.W, s.H}); }},
    {147, F::PushAndSlideOut,
     [](S& s) { pushOut(s, {0, 0, s.W - s.pw, s.H}, {s.pw, 0, s.W, s.H}, {s.W - s.pw, 0, s.W, s.H}, {0, 0, s.pw, s.H}); }},
    {148, F::PushAndSlideOut,
     [](S& s) { pushOut(s, {0, s.ph, s.W, s.H}, {0, 0, s.W, s.H - s.ph}, {0, 0, s.W, s.ph}, {0, s.H - s.ph, s.W, s.H}); }},
    {149, F::PushAndSlideOut,
     [](S& s) { pushOut(s, {0, 0, s.W, s.H - s.ph}, {0, s.ph, s.W, s.H}, {0, s.H - s.ph, s.W, s.H}, {0, 0, s.W, s.ph}); }},
    {150, F::PushAndSlideOut,
     [](S& s) { pushOut(s, s.whole(), {0, 0, s.W - s.pw, s.H}, {0, 0, s.pw, s.H}, {s.W - s.pw, 0, s.W, s.H}); }},
    {151, F::PushAndSlideOut,
     [](S& s) { pushOut(s, s.whole(), {s.pw, 0, s.W, s.H}, {s.W - s.pw, 0, s.W, s.H}, {0, 0, s.pw, s.H}); }},
    {152, F::PushAndSlideOut,
     [](S& s) { pushOut(s, s.whole(), {0, 0, s.W, s.H - s.ph}, {0, 0, s.W, s.ph}, {0, s.H - s.ph, s.W, s.H}); }},
    {153, F::PushAndSlideOut,
     [](S& s) { pushOut(s, s.whole(), {0, s.ph, s.W, s.H}, {0, s.H - s.ph, s.W, s.H}, {0, 0, s.W, s.ph}); }},
};

} // namespace

std::span<const TransitionCatalogueEntry> RectangleKindEntries()
{
    return kRows;
}
