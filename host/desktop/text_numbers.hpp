// Strict, locale-free number reading for options and scripts: the whole text must be the
// number, in plain decimal (no sign, no hex, no exponent, no inf or nan), so "1e3", "0x10",
// "+5" and " 5" are all refused instead of read halfway.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// Digits with an optional fraction ("2", "0.5", ".5", "3."); optionally a leading '-'.
std::optional<double> readDecimal(std::string_view text, bool allowNegative = false);
// Digits only.
std::optional<std::uint64_t> readUnsigned(std::string_view text);

// A piece of outside text fit to quote in a message: at most 40 characters, UTF-8 as it is,
// with control characters and bytes that are not UTF-8 shown as '?'.
std::string quoteText(std::string_view text);

}  // namespace desktop
