/*
 * Seeds the shared generator's state, from a given value or from the clock.
 */
#include "platform/random.h"

#include <chrono>

void RandomSeed(uint64_t seed)
{
    random_detail::state = seed;
}

void Randomize()
{
    // XOR mixes the monotonic and wall clocks into one seed.
    RandomSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
               ^ static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}
