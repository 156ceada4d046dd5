#include "platform/pixel_rows.h"

// Every frame passes through these once or twice, so the loops are left plain
// for the compiler to turn into wide byte shuffles (this file is built with
// -O3); the AVX2 versions are chosen at run time where the processor has it.

namespace {

// Output pixel x takes bytes first, second and third of input pixel x, and
// 255 as a fourth byte when the output has four.
template <int InBytes, int OutBytes, int First, int Second, int Third>
inline void mapRow(const uchar* __restrict in, int width, uchar* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        out[OutBytes * x] = in[InBytes * x + First];
        out[OutBytes * x + 1] = in[InBytes * x + Second];
        out[OutBytes * x + 2] = in[InBytes * x + Third];
        if constexpr (OutBytes == 4)
            out[OutBytes * x + 3] = 255;
    }
}

} // namespace

__attribute__((target_clones("avx2", "default"))) void ReverseRgbRow(const uchar* in, int width, uchar* out)
{
    mapRow<3, 3, 2, 1, 0>(in, width, out);
}

__attribute__((target_clones("avx2", "default"))) void RgbToBgraRow(const uchar* in, int width, uchar* out)
{
    mapRow<3, 4, 2, 1, 0>(in, width, out);
}

__attribute__((target_clones("avx2", "default"))) void PackBgrRow(const QRgb* in, int width, uchar* out)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A QRgb lies in memory as blue, green, red, alpha: the first three bytes of each.
    mapRow<4, 3, 0, 1, 2>(reinterpret_cast<const uchar*>(in), width, out);
#else
    for (int x = 0; x < width; ++x) {
        out[3 * x] = uchar(qBlue(in[x]));
        out[3 * x + 1] = uchar(qGreen(in[x]));
        out[3 * x + 2] = uchar(qRed(in[x]));
    }
#endif
}
