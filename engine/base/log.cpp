/*
 * Formats a message, then sends the line to standard error, if enabled, and to the hook, if set.
 * Both settings live in function-local statics, so they exist by first use even when another file
 * logs during its static initialisation.
 */
#include "engine/base/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace eng {
namespace {
LogHook& hookSlot() {
  static LogHook hook;
  return hook;
}
bool& stderrEnabled() {
  static bool enabled = true;
  return enabled;
}
}  // namespace

void logLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (stderrEnabled()) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  // Copy first: a hook may replace itself while it runs.
  if (LogHook hook = hookSlot()) hook(line);
}

void log(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf() uses up args, so a second pass for long lines needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the terminator: 511 characters fit the small buffer, while 512 need a second pass
  // with 513 bytes.
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    logLine(std::string_view(small, static_cast<size_t>(n)));
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  logLine(std::string_view(big.data(), static_cast<size_t>(n)));
}

LogHook setLogHook(LogHook hook) {
  return std::exchange(hookSlot(), std::move(hook));
}
void setLogToStderr(bool enabled) {
  stderrEnabled() = enabled;
}

}  // namespace eng
