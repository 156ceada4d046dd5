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
