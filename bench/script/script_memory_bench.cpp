// What reading an input script costs in memory: an 8 MB script (the most one may have) read with
// loadScriptFile, as --script and the autoplay read theirs. Counters, as multiples of the file's
// size: "peak_x", the most heap in use at once while it was read and parsed, and "kept_x", what
// the script holds once read. Two scripts: nothing but "wait 0.001" (the shortest lines a long
// script is likely to have, so the most commands for its size) and one written as --record
// writes a session (moves of a finger rubbing round a point, a wait a frame between them).
// The heap is counted by this program's own operator new, so only C++ allocations count (the
// JSON library's, for host lines, do not; neither script has any).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "host/desktop/script_file.hpp"

namespace {

std::atomic<std::size_t> g_inUse{0};
std::atomic<std::size_t> g_peak{0};

void* take(std::size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t now = g_inUse += malloc_usable_size(p);
  for (std::size_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
  }
  return p;
}

void give(void* p) {
  if (!p) return;
  g_inUse -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes) { return take(bytes); }
void* operator new[](std::size_t bytes) { return take(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return take(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& t) noexcept { return operator new(bytes, t); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }

namespace {

constexpr std::size_t kScriptBytes = 8 * 1024 * 1024;

// Lines from `next` until one more would pass the size.
template <class Next>
std::filesystem::path writeScript(const char* name, Next next) {
  const auto file = std::filesystem::temp_directory_path() / name;
  std::string text;
  text.reserve(kScriptBytes);
  for (std::string line = next(); text.size() + line.size() <= kScriptBytes; line = next()) text += line;
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return file;
}

std::filesystem::path waitLines() {
  return writeScript("bellhop-script-bench-waits.script", [] { return std::string("wait 0.001\n"); });
}

// As --record writes a finger rubbing: down, then a move a frame round a point 10 points away
// (shortest decimals), a frame's wait after every third move.
std::filesystem::path recording() {
  int i = 0;
  return writeScript("bellhop-script-bench-recording.script", [&i]() -> std::string {
    if (i++ == 0) return "down 120,234.5\n";
    if (i % 4 == 0) return "wait 0.033333\n";
    const double angle = i * 3.14159265358979 / 4;
    char line[64];
    std::snprintf(line, sizeof line, "move %.8g,%.8g\n", 110 + 10 * std::cos(angle), 234.5 + 10 * std::sin(angle));
    return line;
  });
}

void load(benchmark::State& state, const std::filesystem::path& file) {
  const double bytes = static_cast<double>(std::filesystem::file_size(file));
  double peak = 0, kept = 0;
  std::size_t commands = 0;
  for (auto _ : state) {
    const std::size_t before = g_inUse;
    g_peak = before;
    std::string error;
    auto script = desktop::loadScriptFile(file, error);
    if (!script) {
      state.SkipWithError(error.c_str());
      return;
    }
    peak = static_cast<double>(g_peak - before);
    kept = static_cast<double>(g_inUse - before);
    commands = script->commands.size();
    benchmark::DoNotOptimize(script);
  }
  state.counters["file_MB"] = bytes / (1024 * 1024);
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["peak_x"] = peak / bytes;
  state.counters["kept_x"] = kept / bytes;
}

// Written once, removed when the program ends.
struct ScratchScript {
  std::filesystem::path file;
  ~ScratchScript() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

void BM_ReadScriptOfWaits(benchmark::State& state) {
  static const ScratchScript script{waitLines()};
  load(state, script.file);
}
void BM_ReadRecording(benchmark::State& state) {
  static const ScratchScript script{recording()};
  load(state, script.file);
}
BENCHMARK(BM_ReadScriptOfWaits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond);

}  // namespace
