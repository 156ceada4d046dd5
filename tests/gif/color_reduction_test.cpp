// Colour reduction of one frame: the palette slots, the octree, the cached
// lookup and the serpentine error diffusion.
#include "gif/cached_color_lookup.h"
#include "gif/color_reduction.h"
#include "gif/floyd_steinberg_ditherer.h"
#include "gif/octree_quantizer.h"

#include <QRandomGenerator>
#include "test_support.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

namespace {

// A one-colour picture in the 24-bit RGB format that the reduction reads byte by byte.
QImage solid(int width, int height, GifRgb color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(color.red, color.green, color.blue));
    return image;
}

std::string describe(GifRgb color)
{
    return "(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", " + std::to_string(color.blue) + ")";
}

TEST(ColorReduction, SystemColoursFillTheOuterSlots)
{
    // The palette has 256 entries. The first ten system colours take slots 0–9 and the last ten
    // take slots 246–255, which leaves slots 10–245 (236 slots) for the picture's colours.
    const GifColorTable palette = ReduceWithSystemColors(solid(4, 4, {1, 2, 3})).palette;
    ASSERT_EQ(palette.count, 256);
    const GifRgb expected[] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},
                               {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
                               {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                               {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(palette.colors[i], expected[i]) << "slot " << i;
        EXPECT_EQ(palette.colors[246 + i], expected[10 + i]) << "slot " << 246 + i;
    }
}

struct OneColourCase {
    GifRgb color;
    int topLeftSlot;
    int everyOtherSlot; // -1: not checked (the dither spreads the error)
};

TEST(ColorReduction, OneColourFrames)
{
    const OneColourCase cases[] = {
        {{255, 255, 255}, 10, 10}, // slot 10 takes the white cell before slot 255
        {{0, 0, 0}, 0, 0},
        {{130, 0, 0}, 1, -1}, // slot 1 (128, 0, 0) holds the cell of (130, 0, 0)
        {{77, 140, 201}, 10, 10},
    };
    // When a system slot shares a 15-bit cell with the quantized colour in slot 10, the lower slot
    // wins. Black therefore maps to 0 rather than 10, white maps to 10 rather than 255, and (130,
    // 0, 0) maps to 1, leaving an error of 2 to diffuse.
    for (const OneColourCase& c : cases) {
        SCOPED_TRACE(describe(c.color));
        const ReducedFrame frame = ReduceWithSystemColors(solid(17, 9, c.color));
        EXPECT_EQ(frame.palette.colors[10], c.color);
        EXPECT_EQ(frame.palette.colors[11], (GifRgb{0, 0, 0})) << "exactly one quantized colour";
        EXPECT_EQ(frame.indices.front(), c.topLeftSlot);
        if (c.everyOtherSlot >= 0) {
            EXPECT_TRUE(std::all_of(frame.indices.begin(), frame.indices.end(),
                                    [&](uint8_t slot) { return slot == c.everyOtherSlot; }));
        }
    }
}

// The octree's depth-first order: the bits of red, green and blue interleaved
// from the top bit down.
uint32_t octreeOrder(GifRgb color)
{
    uint32_t key = 0;
    for (int bit = 7; bit >= 0; --bit)
        key = (key << 3) | (((color.red >> bit) & 1) << 2) | (((color.green >> bit) & 1) << 1) | ((color.blue >> bit) & 1);
    return key;
}

TEST(ColorReduction, WellSeparatedColoursAreKeptInOctreeOrder)
{
    // 236 colours on a grid whose 15-bit cache cells are all different and
    // differ from the cells of the twenty system colours.
    std::vector<int> reservedCells;
    // The cells taken by the system colours are excluded, so no picture colour is caught by a
    // lower system slot.
    for (const GifRgb& color : kGifSystemColors)
        reservedCells.push_back(CachedColorLookup::cellOf(color.red, color.green, color.blue));
    std::vector<GifRgb> colors;
    // The loops stop once 236 colours are collected, one for each free slot.
    for (int r = 4; r < 256 && colors.size() < 236; r += 40) {
        for (int g = 12; g < 256 && colors.size() < 236; g += 40) {
            for (int b = 20; b < 256 && colors.size() < 236; b += 24) {
                const GifRgb color{uint8_t(r), uint8_t(g), uint8_t(b)};
                if (std::find(reservedCells.begin(), reservedCells.end(), CachedColorLookup::cellOf(r, g, b))
                    == reservedCells.end())
                    colors.push_back(color);
            }
        }
    }
    ASSERT_EQ(colors.size(), 236u);
    // Shuffling makes sure the palette order checked below cannot come from the order in which the
    // pixels appear.
    std::shuffle(colors.begin(), colors.end(), *QRandomGenerator::global());

    // Each colour as a 3 x 2 block, in a shuffled order, so the picture is
    // exact only if every error is zero.
    QImage picture(3 * 236, 2, QImage::Format_RGB888);
    for (int k = 0; k < 236; ++k) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                std::memcpy(picture.scanLine(y) + (3 * k + x) * 3, &colors[k], 3);
        }
    }
    const ReducedFrame frame = ReduceWithSystemColors(picture);

    std::vector<GifRgb> inOrder = colors;
    // Slots 10–245 must hold the colours sorted by octreeOrder, the tree's depth-first leaf order.
    std::sort(inOrder.begin(), inOrder.end(), [](GifRgb a, GifRgb b) { return octreeOrder(a) < octreeOrder(b); });
    for (int k = 0; k < 236; ++k)
        EXPECT_EQ(frame.palette.colors[10 + k], inOrder[k]) << "slot " << 10 + k;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const GifRgb chosen = frame.palette.colors[frame.indices[y * picture.width() + x]];
            // Every pixel maps back to its block's colour, and x / 3 is the block number.
            ASSERT_EQ(chosen, colors[x / 3]) << "pixel " << x << ", " << y;
        }
    }
}

struct OctreeCase {
    const char* name;
    int maxColors;
    std::vector<GifRgb> pixels;
    std::vector<GifRgb> expected;
};

TEST(OctreeQuantizer, ReducesTheNodeCreatedLastOnTheDeepestLevel)
{
    // In the first case, (255, 255, 255) and (254, 255, 255) differ only in the lowest red bit, so
    // they share a level-7 node. Merging them yields red (255 + 254) / 2, truncated to 254.
    const OctreeCase cases[] = {
        {"two leaves under one level-7 node merge", 2,
         {{0, 0, 0}, {255, 255, 255}, {254, 255, 255}},
         {{0, 0, 0}, {254, 255, 255}}},
        // (255, 255, 255) makes a fresh chain; its single-child level-7 node
        // goes first (no gain), then the older level-7 node of the two darks.
        // The later (255, 255, 254) stops at the reduced node: mean rounded down.
        {"a reduced node becomes the leaf of later pixels", 2,
         {{0, 0, 0}, {0, 0, 1}, {255, 255, 255}, {255, 255, 254}},
         {{0, 0, 0}, {255, 255, 254}}},
        {"means are truncated", 1,
         {{10, 0, 0}, {11, 0, 0}, {200, 0, 0}},
         {{73, 0, 0}}},
        {"no pixel, no colour", 236, {}, {}},
    };
    for (const OctreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        OctreeQuantizer quantizer(c.maxColors);
        for (const GifRgb& pixel : c.pixels)
            quantizer.addPixel(pixel.red, pixel.green, pixel.blue);
        // The truncation case averages (10 + 11 + 200) / 3 = 73.67 and keeps 73. With no pixels,
        // colors() is empty.
        EXPECT_EQ(quantizer.colors(), c.expected);
    }
}

TEST(OctreeQuantizer, NeverHoldsMoreThanTheLimit)
{
    OctreeQuantizer quantizer(236);
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        const quint32 value = random.generate();
        quantizer.addPixel(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
        // The limit is checked after every pixel, so it holds after each reduction and not only at
        // the end.
        ASSERT_LE(quantizer.leafCount(), 236);
    }
    // There is one colour per leaf.
    EXPECT_EQ(quantizer.colors().size(), size_t(quantizer.leafCount()));
}

TEST(CachedColorLookup, LowestSlotWinsACellAndTheFirstLookupFillsAnEmptyOne)
{
    GifColorTable palette;
    palette.count = 256;
    palette.colors.fill({0, 0, 0});
    palette.colors[3] = {100, 100, 100};
    palette.colors[7] = {100, 100, 100}; // same cell as slot 3
    palette.colors[8] = {198, 40, 40};
    palette.colors[9] = {212, 40, 40};
    CachedColorLookup lookup(palette);
    // cell() reads the cache without filling it. Slot 3 was stored at construction because the
    // lower of two slots wins a shared cell.
    EXPECT_EQ(lookup.cell(CachedColorLookup::cellOf(100, 100, 100)), 3);
    EXPECT_EQ(lookup.lookup(100, 100, 100), 3);
    EXPECT_EQ(lookup.lookup(212, 40, 40), 9);

    // (205, 40, 40): equally near to 8 and 9, the lower slot wins and now owns
    // the cell; (207, 46, 46) in that cell follows it although 9 is nearer.
    const int cell = CachedColorLookup::cellOf(205, 40, 40);
    ASSERT_EQ(cell, CachedColorLookup::cellOf(207, 46, 46));
    // -1 marks a cell that no palette colour fell into. The lookup below fills it.
    EXPECT_EQ(lookup.cell(cell), -1);
    EXPECT_EQ(lookup.lookup(205, 40, 40), 8);
    // Against slot 9, (207, 46, 46) differs in red by 5; against slot 8 it differs by 9. The
    // cached cell still answers 8.
    EXPECT_EQ(lookup.lookup(207, 46, 46), 8);
}

// A plain full-picture version of the serpentine diffusion to hold the row
// buffers of the real one to.
std::vector<uint8_t> referenceDither(const QImage& picture, const GifColorTable& palette)
{
    const int width = picture.width(), height = picture.height();
    // Errors are kept in sixteenths per pixel and channel. Each share adds weight × error, and the
    // division by 16 happens when the pixel is read.
    std::vector<int> error(size_t(width) * height * 3, 0);
    std::vector<uint8_t> indices(size_t(width) * height);
    CachedColorLookup lookup(palette);
    auto share = [&](int x, int y, const int* e, int weight) {
        // Shares past the left, right or bottom edge are dropped. Nothing goes to a row above, so
        // negative y needs no check.
        if (x < 0 || x >= width || y >= height)
            return;
        for (int c = 0; c < 3; ++c)
            error[(size_t(y) * width + x) * 3 + c] += weight * e[c];
    };
    for (int y = 0; y < height; ++y) {
        // Even rows run left to right and odd rows right to left. d points forward along the
        // current row, so the 7/16 share always goes to the next pixel scanned.
        const bool leftToRight = y % 2 == 0;
        for (int n = 0; n < width; ++n) {
            const int x = leftToRight ? n : width - 1 - n;
            const int d = leftToRight ? 1 : -1;
            int value[3];
            for (int c = 0; c < 3; ++c) {
                const int sixteenths = error[(size_t(y) * width + x) * 3 + c];
                // (sixteenths + 8) / 16 rounds halves up for positive sums, so 24 gives 2.
                // Division truncates toward zero, so −24 gives −1. The sum is clamped to 0–255
                // before the lookup.
                value[c] = std::clamp(picture.constScanLine(y)[x * 3 + c] + (sixteenths + 8) / 16, 0, 255);
            }
            const int slot = lookup.lookup(value[0], value[1], value[2]);
            indices[size_t(y) * width + x] = uint8_t(slot);
            const GifRgb chosen = palette.colors[slot];
            // The error is taken from the clamped value, so clamping also limits what spreads.
            const int e[3] = {value[0] - chosen.red, value[1] - chosen.green, value[2] - chosen.blue};
            // The weights 7, 3, 5 and 1 add up to 16, matching the division at read time.
            share(x + d, y, e, 7);
            share(x - d, y + 1, e, 3);
            share(x, y + 1, e, 5);
            share(x + d, y + 1, e, 1);
        }
    }
    return indices;
}

TEST(FloydSteinbergDitherer, MatchesTheTextbookSerpentineDiffusion)
{
    QRandomGenerator random(11);
    for (int round = 0; round < 20; ++round) {
        // Widths 1–90 and heights 1–40 include single-pixel rows and columns, so the edge drops
        // are exercised.
        const int width = 1 + int(random.bounded(90));
        const int height = 1 + int(random.bounded(40));
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const QImage picture = test::patternImage(width, height, random.generate());
        const ReducedFrame frame = ReduceWithSystemColors(picture);
        // The reference uses the palette the real reduction built, so only the diffusion and the
        // lookup are compared.
        EXPECT_EQ(frame.indices, referenceDither(picture, frame.palette));
    }
}

} // namespace
