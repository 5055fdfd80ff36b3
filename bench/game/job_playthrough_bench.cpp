// A job's playthrough script played headless by the desktop host in this process, without
// pictures: launch, menu, level selection and the whole job. The "realtime" counter is game
// seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/base/log.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/run_loop.hpp"

namespace {

// Parses the options once, then has each iteration play the whole script from launch through
// runDesktop. The gameSeconds value feeds the counter alone and does not limit the run, so it must
// be changed by hand whenever the script's last wait ends at another time.
void playthrough(benchmark::State& state, const char* script, double gameSeconds) {
  eng::setLogToStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / "bellhop-playthrough-bench";
  std::filesystem::create_directories(dir);
  const auto parsed = desktop::parseOptions({"--headless", "--script",
                                             std::string(BELLHOP_SOURCE_ROOT "/tests/scripts/") + script,
                                             "--settings", (dir / "settings.json").string()});
  if (!parsed.error.empty()) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  for (auto _ : state) {
    // Each run starts with no settings file, so nothing stored by the previous iteration can
    // change the screens the script meets. Removing a file that does not exist is not an error,
    // which covers the first run.
    std::filesystem::remove(dir / "settings.json");
    if (desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT) != 0) {
      state.SkipWithError("the playthrough did not end normally");
      return;
    }
  }
  // A rate counter is divided by the elapsed time when it is reported. Ten iterations of a 79.1 s
  // script make 791 game seconds; if they took 20 s, the counter shows 39.55.
  state.counters["realtime"] =
      benchmark::Counter(gameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The game seconds are where each script's last wait ends.
void BM_RoomPlaythroughHeadless(benchmark::State& state) { playthrough(state, "room-playthrough.script", 79.1); }
void BM_ReceptionPlaythroughHeadless(benchmark::State& state) {
  playthrough(state, "reception-playthrough.script", 103.3);
}
void BM_PizzaPlaythroughHeadless(benchmark::State& state) { playthrough(state, "pizza-playthrough.script", 67.8); }
void BM_PoolPlaythroughHeadless(benchmark::State& state) { playthrough(state, "pool-playthrough.script", 74.8); }
void BM_DressUpPlaythroughHeadless(benchmark::State& state) {
  playthrough(state, "dressup-playthrough.script", 32.6);
}
// UseRealTime makes the rate above divide by wall time instead of this thread's CPU time.
BENCHMARK(BM_RoomPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceptionPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PizzaPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PoolPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DressUpPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
