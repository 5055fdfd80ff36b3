/*
 * Checks the shape of outside text before converting it, so std::from_chars sees only digits, a
 * point and an allowed minus. The readers give nullopt rather than a partial or clamped value, and
 * quoteText makes such text fit for a message.
 */
#include "host/desktop/text_numbers.hpp"

#include <charconv>
#include <cmath>

#include "engine/base/text_excerpt.hpp"

namespace desktop {
namespace {
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// One well-formed UTF-8 character that shows: not a control character (C0, DEL, C1), nor the
// invisible byte-order mark.
bool printable(std::string_view character) {
  const unsigned char lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead >= 0x20 && lead < 0x7f;
  // Single bytes have returned above, so a second byte exists here.
  if (lead == 0xC2) return static_cast<unsigned char>(character[1]) >= 0xA0;
  return character != "\xEF\xBB\xBF";
}
}  // namespace

std::optional<double> readDecimal(std::string_view text, bool allowNegative) {
  std::string_view body = text;
  if (allowNegative && !body.empty() && body.front() == '-') body.remove_prefix(1);
  bool digits = false, point = false;
  for (char c : body) {
    if (isDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "-" and ".", which pass the loop without a digit.
  if (!digits) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::uint64_t> readUnsigned(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!isDigit(c)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits beyond 18446744073709551615 end here as out of range.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string quoteText(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out = "\"";
  std::size_t i = 0;
  for (std::size_t shown = 0; i < text.size() && shown < kLongest; ++shown) {
    const std::size_t length = eng::utf8CharLength(text.substr(i));
    out += length && printable(text.substr(i, length)) ? text.substr(i, length) : "?";
    // A byte that starts no valid character is stepped over alone, so the loop moves on.
    i += length ? length : 1;
  }
  // Tests for bytes left over, so text of exactly 40 characters gets no dots.
  if (i < text.size()) out += "...";
  out += '"';
  return out;
}

}  // namespace desktop
