/*
 * Draws pseudo-random numbers from one process-wide state, so each draw shifts the sequence for
 * every other caller. Integer and float ranges both build on Next. Without a call to Seed the
 * state starts from seed 0, so runs repeat.
 */
#include "engine/Random.h"

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and the same on every platform.
struct State {
    uint64_t s[4];
};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

State MakeState(uint64_t seed) {
    State st{};
    // SplitMix advances seed by reference, so each word differs.
    for (auto& word : st.s) {
        word = SplitMix(seed);
    }
    return st;
}

State& Global() {
    static State state = MakeState(0);
    return state;
}

// k must stay within 1 to 63; a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    Global() = MakeState(seed);
}

uint64_t Random::Next() {
    auto& s = Global().s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// max is exclusive: Range(3, 7) has span 4 and gives 3 to 6.
int Random::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    // Widened first, since INT_MAX - INT_MIN overflows int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
    const uint32_t bits = static_cast<uint32_t>(Next() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

// Unlike the int overload, max itself can come out.
float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
