// The engine's log: printf-style lines to standard error, each also handed to an optional hook
// (the desktop host feeds it into the trace; tests record it). Debug lines are the engine's
// running commentary (every sound played, every shot): the hook receives them all, standard
// error only at the verbose level.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

using LogHook = std::function<void(std::string_view line)>;

enum class LogLevel { Debug, Info };

// Formats and writes one line (a trailing newline is added when missing).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line, LogLevel level = LogLevel::Info);

// Replaces the hook; an empty function removes it. Returns the previous hook.
LogHook setLogHook(LogHook hook);
// What reaches standard error: nothing (benchmarks, fuzzers, --log-level quiet), the info lines
// (the default), or every line. The hook receives every line whatever the choice.
enum class LogVerbosity { Quiet, Normal, Verbose };
void setStderrVerbosity(LogVerbosity verbosity);
LogVerbosity stderrVerbosity();
// false is Quiet, true Normal.
void setLogToStderr(bool enabled);

}  // namespace eng
