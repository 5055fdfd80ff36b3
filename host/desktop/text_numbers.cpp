#include "host/desktop/text_numbers.hpp"

#include <charconv>
#include <cmath>

namespace desktop {
namespace {
bool isDigit(char c) {
  return c >= '0' && c <= '9';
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
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string quoteText(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (text.size() > kLongest) out += "...";
  out += '"';
  return out;
}

}  // namespace desktop
