#pragma once
// The game's one random generator. Seeded from the command line (`--seed`) so
// that headless runs repeat to the bit; the same seed gives the same numbers
// on every machine (no standard distributions are used).

#include <cstdint>

namespace ff {

class Random {
public:
    explicit Random(uint64_t seed = 1) { set_seed(seed); }
    void set_seed(uint64_t seed);
    uint32_t next_u32();
    // A float in the closed range [low, high].
    float range(float low, float high);
    // An integer in [low, high); low when high <= low.
    int range(int low, int high);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    uint64_t state_[2];
};

// The process-wide generator used by game code.
Random& random();

}  // namespace ff
