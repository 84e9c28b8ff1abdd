/*
 * Turns a seed into two state words and steps them for each draw, which the range functions then
 * scale to their bounds.
 */
#include "engine/core/random.h"

namespace ff {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::set_seed(uint64_t seed) {
    // splitmix moves `seed` on between the calls, so the two words differ and cannot both be zero,
    // a state xorshift never leaves.
    state_[0] = splitmix(seed);
    state_[1] = splitmix(seed);
}

// xorshift128+: small, fast and the same everywhere.
uint32_t Random::next_u32() {
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

float Random::range(float low, float high) {
    const double u = next_u32() / 4294967295.0;  // [0, 1] inclusive
    return static_cast<float>(low + (static_cast<double>(high) - low) * u);
}

int Random::range(int low, int high) {
    if (high <= low) return low;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    // The high half of the 64-bit product picks the number: for low 0 and high 10, a draw of 2^31
    // gives 5.
    return static_cast<int>(low + static_cast<int64_t>((next_u32() * span) >> 32));
}

Random& random() {
    static Random generator;
    return generator;
}

}  // namespace ff
