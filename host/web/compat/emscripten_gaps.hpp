// What the engine and the desktop host use from C++17 and Linux that Debian's emscripten (3.1.6:
// LLVM 14's libc++, musl) lacks. The web build includes this before every C++ file
// (host/web/CMakeLists.txt), so the shared sources stay as they are.
#pragma once

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

// Linux's renameat2: the settings store asks for RENAME_NOREPLACE and, told ENOSYS, falls back
// to checking first and renaming, its way on filesystems that cannot refuse to replace.
#if defined(__EMSCRIPTEN__) && !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1 << 0)
inline int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = ENOSYS;
  return -1;
}
#endif

// std::from_chars for double (libc++ has it from version 17). It keeps from_chars' rules where
// strtod's differ: no leading spaces or '+', no hex, no locale, and the value is left alone when
// the text is not a number or out of range.
#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
      *p == '\v')
    return {first, errc::invalid_argument};
  // "0x1p3" is hex to strtod, but to from_chars a 0 followed by other text.
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = *first == '-' ? -0.0 : 0.0;
    return {p + 1, errc{}};
  }
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (parsed > 1.0 || parsed < -1.0)) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}

// std::to_chars for double in its shortest form: the fewest significant digits that read back
// as the same value, in %g's layout (what the trace writes for numbers too large to round).
inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[32];
  int size = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    size = std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  if (size <= 0 || size > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < size; ++i) first[i] = text[i];
  return {first + size, errc{}};
}

}  // namespace std
#endif
