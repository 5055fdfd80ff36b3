// Base64 (RFC 4648, the standard alphabet) as property lists and particle files carry binary
// data in text: line breaks and other white space between characters are skipped, the closing
// "=" padding may be left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The bytes, or nothing when the text holds a character outside the alphabet, padding before
// its end, or a dangling sixth of a byte.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace eng
