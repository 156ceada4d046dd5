#pragma once
// "ReduceWithSystemColors": a 24-bit picture to 256 palette indices.
#include "gif/gif_color_table.h"

#include <QImage>
#include <cstdint>
#include <vector>

struct ReducedFrame {
    GifColorTable palette; // always 256 entries
    std::vector<uint8_t> indices; // width * height, rows from the top
};

#include "gif/octree_quantizer.h"

// Slots 0..9 and 246..255 hold the system colours, slots 10.. the octree's
// colours in its output order (the unused rest of 10..245 stays black, which
// never wins a lookup over slot 0); the picture is then dithered onto that
// palette. `picture` must be Format_RGB888.
ReducedFrame ReduceWithSystemColors(const QImage& picture);

// The same reduction, keeping its working memory from frame to frame (one per
// thread).
class SystemColorReducer {
public:
    void reduce(const QImage& picture, ReducedFrame& out);
    // The palette alone (first half of the reduction).
    GifColorTable palette(const QImage& picture);

private:
    OctreeQuantizer quantizer_{236};
};
