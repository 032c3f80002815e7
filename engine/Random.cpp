// The random source of one world.
#include "engine/Random.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include <sys/random.h>

namespace torva {

namespace {

// Fills `value` from the kernel's source; blocks only until it is seeded at boot. Interrupted
// calls are tried again; a source that fails for good is no state to deal from.
std::uint64_t SecureWord() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof value) {
        const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            std::abort();
        }
    }
    return value;
}

}  // namespace

Random::Random() : engine_(std::random_device{}()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

Random Random::Secure() {
    Random random(0);
    random.secure_ = true;
    return random;
}

void Random::Seed(std::uint64_t seed) {
    if (!secure_) engine_.seed(seed);
}

std::uint64_t Random::SecureBelow(std::uint64_t span) {
    // Words past the last whole multiple of `span` are drawn again, so no value is favoured.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % span;
    for (;;) {
        const std::uint64_t word = SecureWord();
        if (word < limit) return word % span;
    }
}

int Random::Range(int from, int to) {
    if (to <= from) return from;
    if (secure_) {
        const auto span = static_cast<std::uint64_t>(static_cast<long long>(to) - from);
        return static_cast<int>(static_cast<long long>(from) +
                                static_cast<long long>(SecureBelow(span)));
    }
    std::uniform_int_distribution<int> distribution(from, to - 1);
    return distribution(engine_);
}

}  // namespace torva
