#pragma once
// The 24 effects of the GIF animator's " Transition effect " list.
//
// A transition passes from picture A to picture B in n = 10 intervals. Each
// step i changes the output canvas D in place, from A, B and the background
// canvas C; D keeps what earlier steps painted, so the kinds that paint only
// part of it leave A showing elsewhere. The GIF page's "Add" (steps 1 .. 9),
// the demonstration window (steps 0 .. 10) and kelvara-cli all draw through
// RenderGifTransition, so they make the same pictures.
//
// Positions follow the effect formulas exactly, in integers: "round" is to the
// nearest with halves to the even neighbour, "trunc" cuts toward zero.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

// The index of an effect in the list, 0 ("CrossDissolve") .. 23 ("CenterZoom2").
using GifTransitionKind = int;
constexpr int kGifTransitionKinds = 24;
// n: step i shows the transition i tenths of the way.
constexpr int kGifTransitionIntervals = 10;

// The work canvases of one transition: all of one size and Format_RGB32 (the
// 32-bit layout the transition surface copies and stretches; every channel is
// computed alike, so the pictures are those of 24-bit canvases).
struct GifTransitionCanvases {
    QImage A;  // where the transition starts
    QImage B;  // where it ends
    QImage C;  // the background colour alone
    QImage D;  // the output, carried from step to step
    // Random picks made so far by the accumulating kinds 18 and 19: a step
    // draws only what its total asks beyond this.
    int64_t tally = 0;
};

// Canvases for pictures a and b of one size, at least 1 x 1: D starts as A.
// Throws KelvaraError when the pictures cannot be allocated.
GifTransitionCanvases MakeGifTransitionCanvases(const QImage& a, const QImage& b, const QColor& background);

struct GifTransitionEffect {
    const char* name;
    void (*step)(GifTransitionCanvases& canvases, int i);
};

// The effects in list order, indexed by GifTransitionKind.
const std::array<GifTransitionEffect, kGifTransitionKinds>& GifTransitionEffects();
QStringList GifTransitionNames();

// Applies step i (0 .. n) of `kind` to D. A kind outside the list (no entry
// chosen) leaves D as it is.
void ApplyGifTransitionStep(GifTransitionCanvases& canvases, GifTransitionKind kind, int i);

// Renders steps first .. last of the transition from a to b on fresh canvases.
// Before each step kind() names the effect (the user may choose another one
// meanwhile); after it, frame(i, D) receives the picture and answers whether
// to go on. D is shared with the next step: keep a copy, not a reference.
void RenderGifTransition(const QImage& a, const QImage& b, const QColor& background, int first, int last,
                         const std::function<GifTransitionKind()>& kind,
                         const std::function<bool(int i, const QImage& frame)>& frame);
