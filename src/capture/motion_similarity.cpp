#include "capture/motion_similarity.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Luminance weights in the order of a format's bytes.
struct LumaWeights {
    uint16_t first, second, third;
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

// The vector units a processor has decide which copy of the row loop runs:
// byte triples are only turned into vector code where shuffles exist.
#if defined(__x86_64__) && defined(__GNUC__)
#define KELVARA_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define KELVARA_VECTOR_CLONES
#endif

// The sum of |La − Lb| over the first `width` pixels of two rows. Plain
// 16-bit arithmetic over bytes (a weighted sum is at most 100 × 255), which
// the compiler turns into vector code.
KELVARA_VECTOR_CLONES
uint32_t rowDifference(const uint8_t* a, LumaWeights wa, const uint8_t* b, LumaWeights wb, int width)
{
    uint32_t sum = 0;   // at most 255 × width
    for (int x = 0; x < width; ++x, a += 3, b += 3) {
        const uint16_t la = uint16_t(wa.first * a[0] + wa.second * a[1] + wa.third * a[2]) / 100;
        const uint16_t lb = uint16_t(wb.first * b[0] + wb.second * b[1] + wb.third * b[2]) / 100;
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
    // Rows are summed in pieces whose sum cannot overflow 32 bits.
    constexpr int kPiece = 1 << 16;
    uint64_t total = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* rowA = a.constScanLine(y);
        const uint8_t* rowB = b.constScanLine(y);
        for (int x = 0; x < width; x += kPiece)
            total += rowDifference(rowA + size_t(x) * 3, *wa, rowB + size_t(x) * 3, *wb, std::min(kPiece, width - x));
    }
    // The exact integer sum, divided once: identical frames give exactly 1.
    return 1.0 - double(total) / (255.0 * double(width) * double(height));
}
