// The random source of one world: uniform integers in a half-open range, seedable for tests, or
// drawing every value from the operating system's cryptographic source (a game server's deals).
#pragma once

#include <cstdint>
#include <random>

namespace torva {

class Random {
public:
    // Seeded from the operating system.
    Random();
    explicit Random(std::uint64_t seed);
    // Every draw comes from the operating system's cryptographic source (getrandom), so no one
    // who sees some deals can work out the next; seeding changes nothing.
    static Random Secure();

    // A uniform integer in [from, to); `from` when the range is empty.
    int Range(int from, int to);
    void Seed(std::uint64_t seed);
    bool IsSecure() const { return secure_; }

private:
    // A uniform value in [0, span) drawn from the cryptographic source.
    static std::uint64_t SecureBelow(std::uint64_t span);

    std::mt19937_64 engine_;
    bool secure_ = false;
};

}  // namespace torva
