#pragma once
// The program's single uniform pseudo-random integer generator, shared by the
// AVI transitions and the GIF transitions. Nothing seeds it except the places
// that ask for a clock seed ("Random Effects"); tests seed it to get
// repeatable sequences. Like everything else it lives on the UI thread.
#include <cstdint>

// A uniform integer in 0 .. n - 1; 0 when n <= 0.
int32_t Random(int32_t n);

// Restarts the sequence from a fixed seed (tests, reproducible tools).
void RandomSeed(uint64_t seed);

// Seeds the sequence from the clock.
void Randomize();
