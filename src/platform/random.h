#pragma once
// The program's single uniform pseudo-random integer generator, shared by the
// AVI transitions and the GIF transitions. Nothing seeds it except the places
// that ask for a clock seed ("Random Effects"); tests seed it to get
// repeatable sequences. Like everything else it lives on the UI thread.
//
// The generator is wyrand: tiny, fast and well distributed. It is inline
// because the random-points transition draws millions of numbers per frame.
#include <cstdint>

namespace random_detail {

inline uint64_t state = 0x853c49e6748fea9bULL;

inline uint64_t next()
{
    state += 0xa0761d6478bd642fULL;
    const unsigned __int128 product = static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbULL);
    return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
}

} // namespace random_detail

// A uniform integer in 0 .. n - 1; 0 when n <= 0.
inline int32_t Random(int32_t n)
{
    if (n <= 0)
        return 0;
    // Multiply-shift maps 32 random bits onto 0 .. n - 1 without a division.
    const uint64_t bits = random_detail::next() >> 32;
    return static_cast<int32_t>((bits * static_cast<uint64_t>(n)) >> 32);
}

// Restarts the sequence from a fixed seed (tests, reproducible tools).
void RandomSeed(uint64_t seed);

// Seeds the sequence from the clock.
void Randomize();
