// The engine's log: printf-style lines to standard error, each also handed to an optional hook
// (the desktop host feeds it into the trace; tests record it).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

using LogHook = std::function<void(std::string_view line)>;

// Formats and writes one line (a trailing newline is added when missing).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line);

// Replaces the hook; an empty function removes it. Returns the previous hook.
LogHook setLogHook(LogHook hook);
// Standard error output can be silenced (benchmarks, fuzzers); the hook still receives lines.
void setLogToStderr(bool enabled);

}  // namespace eng
