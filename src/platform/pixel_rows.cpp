#include "platform/pixel_rows.h"

// Every frame passes through here once or twice, so the loop is left plain
// for the compiler to turn into wide byte shuffles (this file is built with
// -O3); the AVX2 version is chosen at run time where the processor has it.
__attribute__((target_clones("avx2", "default"))) void ReverseRgbRow(const uchar* __restrict in, int width,
                                                                      uchar* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
    }
}

__attribute__((target_clones("avx2", "default"))) void PackBgrRow(const QRgb* __restrict in, int width,
                                                                   uchar* __restrict out)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A QRgb lies in memory as blue, green, red, alpha: the first three bytes of each.
    const auto* bytes = reinterpret_cast<const uchar*>(in);
    for (int x = 0; x < width; ++x) {
        out[3 * x] = bytes[4 * x];
        out[3 * x + 1] = bytes[4 * x + 1];
        out[3 * x + 2] = bytes[4 * x + 2];
    }
#else
    for (int x = 0; x < width; ++x) {
        out[3 * x] = uchar(qBlue(in[x]));
        out[3 * x + 1] = uchar(qGreen(in[x]));
        out[3 * x + 2] = uchar(qRed(in[x]));
    }
#endif
}

__attribute__((target_clones("avx2", "default"))) void RgbToBgraRow(const uchar* __restrict in, int width,
                                                                     uchar* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        out[4 * x] = in[3 * x + 2];
        out[4 * x + 1] = in[3 * x + 1];
        out[4 * x + 2] = in[3 * x];
        out[4 * x + 3] = 255;
    }
}
