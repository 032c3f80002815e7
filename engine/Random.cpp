// The random source of one world.
#include "engine/Random.h"

namespace torva {

Random::Random() : engine_(std::random_device{}()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

int Random::Range(int from, int to) {
    if (to <= from) return from;
    std::uniform_int_distribution<int> distribution(from, to - 1);
    return distribution(engine_);
}

}  // namespace torva
