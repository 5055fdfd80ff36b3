// The room's playthrough script played headless by the desktop host in this process, without
// pictures: launch, menu, level selection and the whole room, about 79 s of game time. The
// "realtime" counter is game seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/base/log.hpp"
#include "host/desktop/options.hpp"
#include "host/desktop/run_loop.hpp"

namespace {

constexpr double kGameSeconds = 79.1;  // where the script's last wait ends

void BM_RoomPlaythroughHeadless(benchmark::State& state) {
  eng::setLogToStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / "bellhop-playthrough-bench";
  std::filesystem::create_directories(dir);
  const auto parsed = desktop::parseOptions(
      {"--headless", "--script", BELLHOP_SOURCE_ROOT "/tests/scripts/room-playthrough.script", "--settings",
       (dir / "settings.json").string()});
  if (!parsed.error.empty()) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::filesystem::remove(dir / "settings.json");
    if (desktop::runDesktop(parsed.options, BELLHOP_ASSET_ROOT) != 0) {
      state.SkipWithError("the playthrough did not end normally");
      return;
    }
  }
  state.counters["realtime"] =
      benchmark::Counter(kGameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoomPlaythroughHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
