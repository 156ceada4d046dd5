#pragma once
// Octree colour quantizer: builds at most maxColors representative colours of
// a picture in one pass over its pixels.
#include "gif/gif_color_table.h"

#include <array>
#include <cstdint>
#include <vector>

// One node of the colour octree. Nodes live in the quantizer's pool and link
// to each other by index (-1 for none).
struct OctreeNode {
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    uint64_t pixelCount = 0;
    std::array<int32_t, 8> children;
    int32_t nextReducible = -1; // next node of the same level waiting to be reduced
    bool leaf = false;
};

// Pixels go in raster order through addPixel(). At level d (the root is 0)
// the child is 4 * bit(7-d) of red + 2 * bit(7-d) of green + bit(7-d) of
// blue; nodes of level 8 are leaves. Whenever the leaf count exceeds
// maxColors, the node created last on the deepest non-empty reducible level
// absorbs its children and becomes a leaf. colors() lists the leaves depth
// first, children in index order, each the truncated mean of its pixels.
class OctreeQuantizer {
public:
    explicit OctreeQuantizer(int maxColors = 236);

    void addPixel(uint8_t red, uint8_t green, uint8_t blue);
    // Forgets every pixel; the node pool keeps its memory for the next frame.
    void reset();

    std::vector<GifRgb> colors() const;
    int leafCount() const { return leafCount_; }

private:
    static constexpr int kLeafLevel = 8;

    int32_t createNode(int level);
    void releaseNode(int32_t index);
    void reduce();
    void collect(int32_t index, std::vector<GifRgb>& out) const;

    int maxColors_;
    int leafCount_ = 0;
    int32_t root_ = -1;
    std::vector<OctreeNode> nodes_;
    std::vector<int32_t> freeNodes_;
    std::array<int32_t, kLeafLevel> reducible_;
    // The walk of the previous pixel (its node at each level, down to the
    // leaf at pathDepth_), valid until the next reduction: a pixel sharing
    // its top bits with the previous one starts where their paths part.
    uint32_t lastColor_ = 0;
    int pathDepth_ = -1;
    std::array<int32_t, kLeafLevel + 1> path_;
};
