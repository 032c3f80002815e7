// The random source of one world: uniform integers in a half-open range, seedable for tests.
#pragma once

#include <cstdint>
#include <random>

namespace torva {

class Random {
public:
    // Seeded from the operating system.
    Random();
    explicit Random(std::uint64_t seed);

    // A uniform integer in [from, to); `from` when the range is empty.
    int Range(int from, int to);
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

private:
    std::mt19937_64 engine_;
};

}  // namespace torva
