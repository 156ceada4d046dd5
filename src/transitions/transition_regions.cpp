/*
 * Builds the clip regions that transition kinds draw the incoming picture through. The bar, shred
 * and speckle shapes share one scheme: a row pass and a column pass, each described by a Pass that
 * swaps x and y for the column case, append boxes to one list, which UnionOfBoxes then merges into
 * a single region. Shreds and speckles draw from Random for every band, so each call gives a new
 * pattern. The rotated, sector and triangle shapes become winding-fill polygons.
 */
#include "transitions/transition_regions.h"

#include "platform/numbers.h"
#include "platform/random.h"

#include <algorithm>
#include <cmath>

QRegion RectRegion(const Box& box)
{
    return box.isEmpty() ? QRegion() : QRegion(box.toRect());
}

QRegion RoundRectRegion(const Box& box, int ew, int eh)
{
    if (box.isEmpty())
        return {};
    // An ellipse larger than the box is clamped to it, so the corner arcs can never overlap past
    // the box.
    ew = std::min(ew, box.width());
    eh = std::min(eh, box.height());
    // A radius of 0 would leave no arc, so ellipses of at most one pixel fall back to the plain
    // rectangle.
    if (ew <= 1 || eh <= 1)
        return RectRegion(box);
    // A wide band and a tall band together cover everything but the four corners, and one ellipse
    // per corner rounds them off. E.g. box 0..100 x 0..50 with 20 x 10: bands x 10..90 and y
    // 5..45, ellipses at (0, 0), (80, 0), (0, 40) and (80, 40).
    const int rx = ew / 2;
    const int ry = eh / 2;
    QRegion region = RectRegion(Box{box.left + rx, box.top, box.right - rx, box.bottom})
                     | RectRegion(Box{box.left, box.top + ry, box.right, box.bottom - ry});
    for (const QPoint corner : {QPoint(box.left, box.top), QPoint(box.right - ew, box.top),
                                QPoint(box.left, box.bottom - eh), QPoint(box.right - ew, box.bottom - eh)})
        region |= QRegion(QRect(corner, QSize(ew, eh)), QRegion::Ellipse);
    return region;
}

QRegion PolygonRegion(const QPolygon& points)
{
    return QRegion(points, Qt::WindingFill);
}

QRegion UnionOfBoxes(const std::vector<Box>& boxes)
{
    // Merges the boxes in pairs, round by round, so each box takes part in about log2(n) unions
    // rather than one ever-growing region being united n times. An odd last region moves up
    // unchanged; empty boxes are dropped, and no boxes give an empty region.
    std::vector<QRegion> level;
    level.reserve(boxes.size());
    for (const Box& box : boxes) {
        if (!box.isEmpty())
            level.push_back(QRegion(box.toRect()));
    }
    while (level.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(level.size() / 2 + 1);
        for (size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(level[i] | level[i + 1]);
        if (level.size() % 2 == 1)
            next.push_back(level.back());
        level = std::move(next);
    }
    return level.empty() ? QRegion() : level.front();
}

namespace {

// The row pass and the column pass of the band helpers are the same rules
// with x and y exchanged. A Pass works in "along" (the growing direction) and
// "across" (the band direction) coordinates and emits frame boxes.
struct Pass {
    int length;  // extent along the bars: W for the row pass, H for the column pass
    int breadth; // extent across: H for the row pass, W for the column pass
    bool columns;
    // The caller's box list; add only appends to it.
    std::vector<Box>* out;

    // Adds along [a0, a1) x across [c0, c1).
    void add(int a0, int a1, int c0, int c1) const
    {
        out->push_back(columns ? Box{c0, a0, c1, a1} : Box{a0, c0, a1, c1});
    }
};

// In the first half each 10-pixel step grows one 5-pixel band (kind 3 grows both, from opposite
// ends). Once reach passes n, the first set of bands is drawn complete and the second set grows by
// reach - n. Kind 4 starts from the near end and kind 5 from the far end, and each uses the other
// end in the second half. The bound breadth + 5 lets the last band reach past the edge.
void barsPass(const Pass& pass, int reach, int kind, int snap)
{
    if (kind == 0)
        return;
    const int n = pass.length;
    const bool secondHalf = reach > n;
    for (int i = secondHalf ? 5 : 0; i < pass.breadth + 5; i += 10) {
        if (secondHalf) {
            pass.add(0, n, i - 5, i);
            if (kind == 1 || kind == 4)
                pass.add(2 * n - reach, n, i, i + 5);
            if (kind == 2 || kind == 5)
                pass.add(0, reach - n, i, i + 5);
            continue;
        }
        // Snaps the bar to full length once it is within snap of it, e.g. n = 640, snap = 50,
        // reach = 600 gives e = 640.
        const int e = n < reach + snap ? n : reach;
        if (kind == 1 || kind == 5)
            pass.add(n - e, n, i, i + 5);
        else if (kind == 2 || kind == 4)
            pass.add(0, e, i, i + 5);
        else if (kind == 3) {
            pass.add(0, e, i + 5, i + 10);
            pass.add(n - e, n, i, i + 5);
        }
    }
}

void shredPass(const Pass& pass, int reach, int kind)
{
    if (kind == 0)
        return;
    const int n = pass.length;
    // The jitter bound is n / 7 while the shreds grow and 0 once reach ≥ n, so the finished frame
    // has straight edges.
    const int c = reach < n ? n / 7 : 0;
    // Bands start every 5 pixels but are 5 + breadth mod 5 tall, so the last band passes the edge;
    // e.g. breadth 483 gives 8-pixel bands, the last covering 480..488.
    const int span = 5 + pass.breadth % 5;
    for (int top = 0; top < pass.breadth; top += 5) {
        const int bottom = top + span;
        // Subtracting one draw from another jitters each band's end both forward and back.
        const int r1 = Random(c);
        const int r2 = Random(c);
        switch (kind) {
        case 1:
            pass.add(r1 + (n - reach) - r2, n, top, bottom);
            break;
        case 2:
            pass.add(0, reach + r1 - r2, top, bottom);
            break;
        case 3: {
            const int r3 = Random(c);
            const int r4 = Random(c);
            // Kind 3 grows each half outward from n / 2 with half the reach; kind 4 grows the two
            // halves inward from both ends.
            pass.add((n - reach + r1 - r2) / 2, n / 2, top, bottom);
            pass.add(n / 2, (n + reach + r3 - r4) / 2, top, bottom);
            break;
        }
        case 4: {
            const int r3 = Random(c);
            const int r4 = Random(c);
            const int h = r1 + reach - r2;
            pass.add(n - h / 2, n, top, bottom);
            pass.add(0, (reach + r3 - r4) / 2, top, bottom);
            break;
        }
        default:
            break;
        }
    }
}

void specklePass(const Pass& pass, int reach, int kind)
{
    if (kind == 0)
        return;
    const int n = pass.length;
    // e is the depth of the speckle zone ahead of the edge, and s is the square size. Keeping s at
    // least 2 keeps the row step s / 2 at least 1.
    const int e = reach < n ? n / 10 : 0;
    const int s = std::max(e / 20, 2);
    const int q = ((3 * e) / s) / 4;
    const bool fromFar = kind == 1;
    for (int top = 0; top < pass.breadth; top += s / 2) {
        const int bottom = top + s;
        if (fromFar)
            pass.add(n - reach, n, top, bottom);
        else
            pass.add(0, reach, top, bottom);
        // The i-th square lies i squares ahead of the edge and survives only when Random(i) ≤
        // allowance, so far squares are rarer. The nearer three quarters (i ≤ q) get one extra
        // value. E.g. n = 640: e = 64, s = 3, i runs 21 .. 1, q = 16.
        for (int i = e / s; i >= 1; --i) {
            const int allowance = i <= q ? 1 : 0;
            if (Random(i) > allowance)
                continue;
            const int start = fromFar ? n - reach - i * s : reach + i * s - s;
            pass.add(start, start + s, top, bottom);
        }
    }
}

} // namespace

// Both passes feed one box list, so the row and column bars are united in a single merge.
QRegion BarsRegion(QSize frame, int hx, int vy, int hkind, int vkind, int u)
{
    std::vector<Box> boxes;
    barsPass(Pass{frame.width(), frame.height(), false, &boxes}, hx, hkind, u);
    barsPass(Pass{frame.height(), frame.width(), true, &boxes}, vy, vkind, u);
    return UnionOfBoxes(boxes);
}

QRegion ShredRegion(QSize frame, int hx, int vy, int hkind, int vkind)
{
    std::vector<Box> boxes;
    shredPass(Pass{frame.width(), frame.height(), false, &boxes}, hx, hkind);
    shredPass(Pass{frame.height(), frame.width(), true, &boxes}, vy, vkind);
    return UnionOfBoxes(boxes);
}

QRegion SpeckleRegion(QSize frame, int hx, int vy, int hkind, int vkind)
{
    std::vector<Box> boxes;
    specklePass(Pass{frame.width(), frame.height(), false, &boxes}, hx, hkind);
    specklePass(Pass{frame.height(), frame.width(), true, &boxes}, vy, vkind);
    return UnionOfBoxes(boxes);
}

QRegion TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return PolygonRegion(QPolygon({QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3)}));
}

// This is the plain rotation matrix. Because screen y points down, a positive theta turns
// clockwise; e.g. (10, 0) about (0, 0) by π / 2 becomes (0, 10), below the centre.
QPolygon RotatePoints(const QPolygon& points, int cx, int cy, double theta)
{
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    QPolygon turned;
    turned.reserve(points.size());
    for (const QPoint& p : points) {
        const double dx = p.x() - cx;
        const double dy = p.y() - cy;
        turned << QPoint(cx + static_cast<int>(Round(c * dx - s * dy)), cy + static_cast<int>(Round(s * dx + c * dy)));
    }
    return turned;
}

// The end angle itself is excluded (k < steps), and the polygon closes straight back to the
// centre. E.g. start 0, end π, steps 4 gives points at 0, π/4, π/2 and 3π/4.
QRegion SectorRegion(int cx, int cy, int r, double start, double end, int steps)
{
    QPolygon points;
    points << QPoint(cx, cy);
    for (int k = 0; k < steps; ++k) {
        const double angle = start + k * (end - start) / steps;
        points << QPoint(cx + static_cast<int>(Round(r * std::cos(angle))),
                         cy + static_cast<int>(Round(r * std::sin(angle))));
    }
    return PolygonRegion(points);
}
