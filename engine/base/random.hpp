// The one seedable pseudo-random generator of the engine. Its sequence depends only on the seed
// (no platform-defined distributions), so a seeded run replays exactly on every machine.
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  std::uint32_t nextU32();
  // A non-negative int in [0, 2^31 - 1], like the C library's rand() on common platforms.
  int nextNonNegative() { return static_cast<int>(nextU32() >> 1); }
  // Uniform in [0, bound) without modulo bias; bound 0 yields 0.
  std::uint32_t below(std::uint32_t bound);
  // Uniform in [0, 1).
  double nextDouble() { return (nextU32() >> 5) * (1.0 / 134217728.0); }
  // Uniform in [lo, hi].
  float between(float lo, float hi) { return lo + static_cast<float>(nextDouble()) * (hi - lo); }

 private:
  std::uint64_t state_[2];
};

// The process-wide generator everything the game draws at random comes from.
Random& random();

}  // namespace eng
