/*
 * Expands one seed into two state words, then steps and sums them for each draw; every draw
 * advances the shared sequence.
 */
#include "engine/base/random.hpp"

namespace eng {
namespace {
// Advances x through the reference, so two calls on one seed give different words and the state
// can never be all zero, where the generator would stick.
std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
  state_[0] = splitMix(seed);
  state_[1] = splitMix(seed);
}

// xorshift128+: small, fast and plenty for games.
std::uint32_t Random::nextU32() {
  std::uint64_t s1 = state_[0];
  const std::uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<std::uint32_t>((state_[1] + s0) >> 32);
}

std::uint32_t Random::below(std::uint32_t bound) {
  if (bound == 0) return 0;
  // The largest usable multiple of bound: for 10 it is 4294967290, and draws from there up are
  // repeated, leaving each remainder equally likely.
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  std::uint32_t v;
  do v = nextU32();
  while (v >= limit);
  return v % bound;
}

Random& random() {
  static Random generator;
  return generator;
}

}  // namespace eng
