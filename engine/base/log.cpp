/*
 * Turns printf-style messages into lines and sends each to standard error, if the verbosity lets
 * its level through, and to the hook regardless. The two variadic functions differ only in level
 * and share one formatter, which ends in logLine().
 */
#include "engine/base/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace eng {
namespace {
// A function-local static is built on first use, so code logging during static initialisation
// already finds a usable hook.
LogHook& hookSlot() {
  static LogHook hook;
  return hook;
}
LogVerbosity& verbositySlot() {
  static LogVerbosity verbosity = LogVerbosity::Normal;
  return verbosity;
}

bool reachesStderr(LogLevel level) {
  switch (verbositySlot()) {
    case LogVerbosity::Quiet:
      return false;
    case LogVerbosity::Normal:
      return level == LogLevel::Info;
    case LogVerbosity::Verbose:
      return true;
  }
  return true;
}

void logFormatted(LogLevel level, const char* format, va_list args) {
  char small[512];
  va_list again;
  // The first vsnprintf uses up `args`, so the second pass needs this copy, and each way out has
  // to end it.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the terminating zero: 511 characters fit the 512 bytes, while 512 need the heap
  // buffer.
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    logLine(std::string_view(small, static_cast<size_t>(n)), level);
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  logLine(std::string_view(big.data(), static_cast<size_t>(n)), level);
}
}  // namespace

void logLine(std::string_view line, LogLevel level) {
  // Removes a single newline, so the hook gets the line without it and standard error gets the one
  // added below.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (reachesStderr(level)) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  // Copy first: a hook may replace itself while it runs.
  if (LogHook hook = hookSlot()) hook(line);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(LogLevel::Info, format, args);
  va_end(args);
}

void logDebug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFormatted(LogLevel::Debug, format, args);
  va_end(args);
}

LogHook setLogHook(LogHook hook) {
  return std::exchange(hookSlot(), std::move(hook));
}
void setStderrVerbosity(LogVerbosity verbosity) {
  verbositySlot() = verbosity;
}
LogVerbosity stderrVerbosity() {
  return verbositySlot();
}
void setLogToStderr(bool enabled) {
  verbositySlot() = enabled ? LogVerbosity::Normal : LogVerbosity::Quiet;
}

}  // namespace eng
