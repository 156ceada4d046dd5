#include "platform/random.h"

#include <chrono>

namespace {

// splitmix64: tiny, fast and well distributed; the product needs no more.
struct Generator {
    uint64_t state = 0x853c49e6748fea9bULL;

    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

Generator& generator()
{
    static Generator instance;
    return instance;
}

} // namespace

int32_t Random(int32_t n)
{
    if (n <= 0)
        return 0;
    // Multiply-shift maps 32 random bits onto 0 .. n - 1 without a division.
    const uint64_t bits = generator().next() >> 32;
    return static_cast<int32_t>((bits * static_cast<uint64_t>(n)) >> 32);
}

void RandomSeed(uint64_t seed)
{
    generator().state = seed;
}

void Randomize()
{
    RandomSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
               ^ static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}
