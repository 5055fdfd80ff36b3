// Outside text echoed into a log line or the trace (a host message, a value in one): a long
// piece is cut so the line stays readable, and says how long it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// The most bytes of outside text a line echoes whole.
inline constexpr std::size_t kExcerptBytes = 200;

// `text` itself when it has at most `longest` bytes. Else its first `longest` bytes, fewer when
// that would split a UTF-8 character, then "… (N bytes)" with the whole length.
std::string excerpt(std::string_view text, std::size_t longest = kExcerptBytes);

// The length in bytes of the well-formed UTF-8 character `text` starts with; 0 when it starts
// with none (a stray or cut byte, an overlong form, a surrogate) or is empty.
std::size_t utf8CharLength(std::string_view text);

}  // namespace eng
