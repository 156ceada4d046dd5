#pragma once
// Region builders of the transition kinds that draw the incoming picture
// through a clip region: rectangles, rounded rectangles and winding-fill
// polygons, and the shared shapes (bars, shreds, speckles, triangles,
// sectors, turned polygons). Regions are plain QRegion values; combine them
// with | (union), & (intersection) and ^ (exclusive-or).
//
// W x H is the frame size. Random jitter comes from the program's Random(n).
#include "transitions/transition_surface.h"

#include <QPolygon>
#include <QRegion>
#include <QSize>
#include <vector>

QRegion RectRegion(const Box& box);

// A rectangle whose corners are rounded by an ellipse of ew x eh; an ellipse
// larger than the rectangle is limited to its size, so short sides become
// half-ellipses. ew or eh of 0 gives the plain rectangle.
QRegion RoundRectRegion(const Box& box, int ew, int eh);

// The polygon through the points, filled by the winding rule.
QRegion PolygonRegion(const QPolygon& points);

// The union of many rectangles, built pairwise so that large counts stay fast.
QRegion UnionOfBoxes(const std::vector<Box>& boxes);

// Bars five pixels thick: a row pass (hkind, growing along x to hx) and a
// column pass (vkind, growing along y to vy), united; kind 0 skips a pass.
// Kinds: 1 from the right (bottom), 2 from the left (top), 3 from both ends on
// alternate bands, 4 left (top) then right (bottom), 5 right (bottom) then
// left (top). Extents beyond W (or H) fill the second set of bands. A bar
// snaps to the full length once it is within u of it.
QRegion BarsRegion(QSize frame, int hx, int vy, int hkind, int vkind, int u);

// Bands with randomly jittered ends (jitter up to W div 7 or H div 7, none once
// complete). Kinds: 1 from the right (bottom), 2 from the left (top), 3
// outward from the centre line, 4 inward from both sides.
QRegion ShredRegion(QSize frame, int hx, int vy, int hkind, int vkind);

// A wipe edge with random square speckles ahead of it. Kinds: 1 from the
// right (bottom), anything else from the left (top).
QRegion SpeckleRegion(QSize frame, int hx, int vy, int hkind, int vkind);

QRegion TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3);

// Turns every point about (cx, cy) by theta radians (clockwise on screen for
// theta > 0), rounding halves to even.
QPolygon RotatePoints(const QPolygon& points, int cx, int cy, double theta);

// The centre followed by `steps` points on the circle of radius r at
// start + k * (end - start) / steps, k = 0 .. steps - 1; winding fill.
QRegion SectorRegion(int cx, int cy, int r, double start, double end, int steps);
