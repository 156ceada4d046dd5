#include "platform/pixel_rows.h"

#include <cstring>
#include <utility>

// Every frame passes through these once or twice. Where the processor has
// byte shuffles (SSSE3, nearly every x86-64 processor since 2006) each step
// moves a group of pixels with one 16-byte shuffle, as fast as a plain copy.
// This file is built with -O3.

namespace {

using Bytes16 = uchar __attribute__((vector_size(16)));

// Output pixel x takes bytes First, Second and Third of input pixel x, and
// 255 as a fourth byte when the output has four.
template <int InBytes, int OutBytes, int First, int Second, int Third>
struct RowMap {
    // Whole pixels of input and output that fit in 16 bytes.
    static constexpr int kGroup = 16 / (InBytes > OutBytes ? InBytes : OutBytes);

    // Byte j of a shuffled group; 16 picks from the vector of 255s. Bytes
    // after the group are scratch that the next group or the tail rewrites.
    static constexpr uchar maskByte(int j)
    {
        constexpr int order[3] = {First, Second, Third};
        if (j >= OutBytes * kGroup)
            return 0;
        return uchar(j % OutBytes == 3 ? 16 : InBytes * (j / OutBytes) + order[j % OutBytes]);
    }

    // The group's bytes in output order; GCC and clang both take the
    // indices as constants.
    template <int... J>
    __attribute__((target("ssse3"))) static Bytes16 shuffle(Bytes16 group, Bytes16 opaque,
                                                            std::integer_sequence<int, J...>)
    {
        return __builtin_shufflevector(group, opaque, maskByte(J)...);
    }

    // One pixel at a time, which the compiler vectorises as far as plain SSE2 allows.
    static void plain(const uchar* __restrict in, int width, uchar* __restrict out)
    {
        for (int x = 0; x < width; ++x) {
            out[OutBytes * x] = in[InBytes * x + First];
            out[OutBytes * x + 1] = in[InBytes * x + Second];
            out[OutBytes * x + 2] = in[InBytes * x + Third];
            if constexpr (OutBytes == 4)
                out[OutBytes * x + 3] = 255;
        }
    }

    // A group per byte shuffle, then the last few pixels one at a time.
    __attribute__((target("ssse3"))) static void shuffled(const uchar* __restrict in, int width,
                                                          uchar* __restrict out)
    {
        constexpr Bytes16 kOpaque = {255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255};
        // A group reads and writes 16 bytes: stop while both stay in the row.
        constexpr int kReach = 16 / (InBytes < OutBytes ? InBytes : OutBytes) + 1;
        int x = 0;
        for (; x + kReach <= width; x += kGroup) {
            Bytes16 group;
            std::memcpy(&group, in + InBytes * x, sizeof group);
            const Bytes16 mapped = shuffle(group, kOpaque, std::make_integer_sequence<int, 16>());
            std::memcpy(out + OutBytes * x, &mapped, sizeof mapped);
        }
        plain(in + InBytes * x, width - x, out + OutBytes * x);
    }

    static void map(const uchar* in, int width, uchar* out)
    {
        // Without the instruction a shuffle takes many; the plain loop is faster then.
        static const bool kHasByteShuffle = __builtin_cpu_supports("ssse3");
        (kHasByteShuffle ? shuffled : plain)(in, width, out);
    }
};

} // namespace

void ReverseRgbRow(const uchar* in, int width, uchar* out)
{
    RowMap<3, 3, 2, 1, 0>::map(in, width, out);
}

void RgbToBgraRow(const uchar* in, int width, uchar* out)
{
    RowMap<3, 4, 2, 1, 0>::map(in, width, out);
}

void PackBgrRow(const QRgb* in, int width, uchar* out)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A QRgb lies in memory as blue, green, red, alpha: the first three bytes of each.
    RowMap<4, 3, 0, 1, 2>::map(reinterpret_cast<const uchar*>(in), width, out);
#else
    for (int x = 0; x < width; ++x) {
        out[3 * x] = uchar(qBlue(in[x]));
        out[3 * x + 1] = uchar(qGreen(in[x]));
        out[3 * x + 2] = uchar(qRed(in[x]));
    }
#endif
}
