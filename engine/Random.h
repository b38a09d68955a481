#pragma once

#include <cstdint>

namespace engine {

// The game's one uniform random source. Seeded from the command line so a run can be replayed.
// The draws are computed here rather than by the standard distributions, whose results differ
// between standard libraries.
class Random {
public:
    static void Seed(uint64_t seed);

    // An integer from [min, max); min when the range is empty.
    static int Range(int min, int max);
    // A float from [min, max], both ends included.
    static float Range(float min, float max);
    // A float from [0, 1].
    static float Value();

private:
    static uint64_t Next();
};

}  // namespace engine
