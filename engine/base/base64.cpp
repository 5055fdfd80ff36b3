/*
 * Decodes in one pass: a table classes each character as a value, white space or invalid, and
 * every four values give three bytes. What remains at the end decides the last one or two bytes,
 * or failure.
 */
#include "engine/base/base64.hpp"

#include <array>
#include <cstdint>

namespace eng {
namespace {

// Both are negative, so they cannot be confused with the values 0..63.
constexpr std::int8_t kSkip = -2, kBad = -1;

constexpr std::array<std::int8_t, 256> makeTable() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = kBad;
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  for (char c : {' ', '\t', '\r', '\n', '\f', '\v'}) t[static_cast<unsigned char>(c)] = kSkip;
  return t;
}
constexpr auto kTable = makeTable();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int sextets = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const std::int8_t v = kTable[static_cast<unsigned char>(c)];
    if (v == kSkip) continue;
    if (v == kBad || padding) return std::nullopt;  // nothing but white space after padding
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    if (++sextets == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      sextets = 0;
    }
  }
  // Two sextets end in one byte, three in two; one alone is not a whole byte.
  if (sextets == 1 || padding > 2) return std::nullopt;
  // Two values hold 12 bits, of which the low 4 are filler: "TQ" gives 19 and 16, so bits is 1232,
  // and 1232 >> 4 is 77, the letter M.
  if (sextets == 2) out += static_cast<char>(bits >> 4);
  if (sextets == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

}  // namespace eng
