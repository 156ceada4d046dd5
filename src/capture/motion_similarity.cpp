#include "capture/motion_similarity.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Luminance weights in the order of a format's bytes.
struct LumaWeights {
    uint32_t first, second, third;
};

std::optional<LumaWeights> weightsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return LumaWeights{21, 71, 8};
    case QImage::Format_BGR888:
        return LumaWeights{8, 71, 21};
    default:
        return std::nullopt;
    }
}

// The sum of |La − Lb| over the first `width` pixels of two rows. Plain
// integer arithmetic over bytes, which the compiler turns into vector code.
uint64_t rowDifference(const uint8_t* a, LumaWeights wa, const uint8_t* b, LumaWeights wb, int width)
{
    uint32_t sum = 0;   // at most 255 × width per row
    for (int x = 0; x < width; ++x) {
        const uint32_t la = (wa.first * a[3 * x] + wa.second * a[3 * x + 1] + wa.third * a[3 * x + 2]) / 100;
        const uint32_t lb = (wb.first * b[3 * x] + wb.second * b[3 * x + 1] + wb.third * b[3 * x + 2]) / 100;
        sum += la > lb ? la - lb : lb - la;
    }
    return sum;
}

} // namespace

double Similarity(const QImage& a, const QImage& b)
{
    const std::optional<LumaWeights> wa = weightsOf(a.format());
    const std::optional<LumaWeights> wb = weightsOf(b.format());
    if (!wa || !wb)
        return 0.0;
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    if (width <= 0 || height <= 0)
        return 0.0;
    uint64_t total = 0;
    for (int y = 0; y < height; ++y)
        total += rowDifference(a.constScanLine(y), *wa, b.constScanLine(y), *wb, width);
    // The exact integer sum, divided once: identical frames give exactly 1.
    return 1.0 - double(total) / (255.0 * double(width) * double(height));
}
