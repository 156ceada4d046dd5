/*
 * Builds a palette by sorting each pixel into an octree with one bit of each channel per level,
 * where each leaf's sums give a mean colour. All nodes sit in one vector, and freed indices are
 * recycled through a free list. Per-level reducible lists, newest first, pick the node that
 * reduce() folds into a leaf whenever the leaf count passes maxColors_. addPixel() reuses the
 * previous pixel's walk (path_, pathDepth_), and every reduction invalidates that walk.
 */
#include "gif/octree_quantizer.h"

#include <algorithm>
#include <bit>

OctreeQuantizer::OctreeQuantizer(int maxColors) : maxColors_(maxColors)
{
    // std::array has no default value, so every level's list must start empty (-1) here.
    reducible_.fill(-1);
    nodes_.reserve(2048);
}

void OctreeQuantizer::reset()
{
    nodes_.clear();
    freeNodes_.clear();
    reducible_.fill(-1);
    leafCount_ = 0;
    root_ = -1;
    pathDepth_ = -1;
}

int32_t OctreeQuantizer::createNode(int level)
{
    int32_t index;
    if (freeNodes_.empty()) {
        index = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
    } else {
        index = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[index] = OctreeNode{};
    }
    OctreeNode& node = nodes_[index];
    // Value-initialized children would be 0, which is a valid index, so they are set to -1
    // explicitly.
    node.children.fill(-1);
    if (level == kLeafLevel) {
        node.leaf = true;
        ++leafCount_;
    } else {
        // Pushes onto the head of the level's list, so reduce() takes the newest node of that
        // level first.
        node.nextReducible = reducible_[level];
        reducible_[level] = index;
    }
    return index;
}

void OctreeQuantizer::releaseNode(int32_t index)
{
    freeNodes_.push_back(index);
}

void OctreeQuantizer::addPixel(uint8_t red, uint8_t green, uint8_t blue)
{
    const uint32_t color = (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    int level = 0;
    if (pathDepth_ >= 0) {
        const uint32_t differ = color ^ lastColor_;
        // OR-ing the three channels' XOR bytes and counting leading zeros gives the top bits all
        // channels share. For example, red 0x80 after red 0xC0 differs in bit 6, giving 1, so the
        // walk restarts at level 1. An identical colour gives 8, capped by pathDepth_ to its leaf.
        const auto bits = static_cast<uint8_t>((differ >> 16) | (differ >> 8) | differ);
        level = std::min(std::countl_zero(bits), pathDepth_);
    } else {
        if (root_ < 0)
            root_ = createNode(0);
        path_[0] = root_;
    }
    int32_t index = path_[level];
    // Stops at a level-8 leaf or at a shallower node that reduce() has turned into a leaf.
    for (; level < kLeafLevel && !nodes_[index].leaf; ++level) {
        const int shift = 7 - level;
        const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        int32_t next = nodes_[index].children[child];
        if (next < 0) {
            next = createNode(level + 1);
            nodes_[index].children[child] = next;
        }
        index = next;
        path_[level + 1] = index;
    }
    lastColor_ = color;
    pathDepth_ = level;
    OctreeNode& leaf = nodes_[index];
    ++leaf.pixelCount;
    leaf.redSum += red;
    leaf.greenSum += green;
    leaf.blueSum += blue;
    while (leafCount_ > maxColors_)
        reduce();
}

void OctreeQuantizer::reduce()
{
    int level = kLeafLevel - 1;
    while (level > 0 && reducible_[level] < 0)
        --level;
    const int32_t index = reducible_[level];
    reducible_[level] = nodes_[index].nextReducible;

    OctreeNode& node = nodes_[index];
    int childCount = 0;
    for (int32_t& child : node.children) {
        if (child < 0)
            continue;
        const OctreeNode& absorbed = nodes_[child];
        node.redSum += absorbed.redSum;
        node.greenSum += absorbed.greenSum;
        node.blueSum += absorbed.blueSum;
        node.pixelCount += absorbed.pixelCount;
        releaseNode(child);
        child = -1;
        ++childCount;
    }
    node.leaf = true;
    node.nextReducible = -1;
    // Merging three leaf children into one leaf lowers the count by two.
    leafCount_ += 1 - childCount;
    pathDepth_ = -1;
}

std::vector<GifRgb> OctreeQuantizer::colors() const
{
    std::vector<GifRgb> out;
    out.reserve(leafCount_);
    if (root_ >= 0)
        collect(root_, out);
    return out;
}

void OctreeQuantizer::collect(int32_t index, std::vector<GifRgb>& out) const
{
    const OctreeNode& node = nodes_[index];
    if (node.leaf) {
        if (node.pixelCount == 0) {
            out.push_back({});
            return;
        }
        // Truncated mean: a redSum of 301 over 2 pixels gives 150.
        out.push_back({static_cast<uint8_t>(node.redSum / node.pixelCount),
                       static_cast<uint8_t>(node.greenSum / node.pixelCount),
                       static_cast<uint8_t>(node.blueSum / node.pixelCount)});
        return;
    }
    for (int32_t child : node.children) {
        if (child >= 0)
            collect(child, out);
    }
}
