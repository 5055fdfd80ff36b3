// Colours: 8 bits a channel.
#pragma once

#include <cstdint>

namespace eng {

// An opaque-white default, as in Color4B below, which adds alpha. Channels are whole bytes, so
// equality is exact, with no rounding tolerance.
struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
  static constexpr Color3B white() { return {255, 255, 255}; }
  static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color4B&) const = default;
};

}  // namespace eng
