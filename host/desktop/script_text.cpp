#include "host/desktop/script_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "host/desktop/text_numbers.hpp"

namespace desktop {
namespace {

constexpr double kMicro = 1e6;
// Rounding down by less than this much keeps a value that is a hair under a whole microsecond
// (0.0999999999) from losing it; it stays far inside the player's 1e-9 s tolerance.
constexpr double kFloorSlack = 1e-4;
constexpr float kFarthest = 100000.f;

std::string coordinateText(float value) {
  value = std::clamp(value, -kFarthest, kFarthest);
  if (value == 0.f) return "0";  // no "-0"
  char text[64];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  std::string shortest(text, written.ptr);
  // The parser reads a double and narrows it; the float's own shortest text almost always
  // survives that, and the exact double always does.
  if (const auto back = readDecimal(shortest, true); back && static_cast<float>(*back) == value)
    return shortest;
  written =
      std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed);
  return std::string(text, written.ptr);
}

}  // namespace

std::string secondsText(double seconds) {
  if (!(seconds > 0)) return "0";
  const auto micro = static_cast<std::uint64_t>(std::floor(seconds * kMicro + kFloorSlack));
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(micro / 1000000),
                static_cast<unsigned long long>(micro % 1000000));
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string pointText(eng::Vec2 point) {
  return coordinateText(point.x) + "," + coordinateText(point.y);
}

}  // namespace desktop
