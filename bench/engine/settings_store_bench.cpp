// One frame's worth of settings traffic: 50 keys of mixed types change, then the end-of-frame
// flush writes them (atomic replace, no fsync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/store/settings_store.hpp"

namespace {
namespace fs = std::filesystem;

void BM_FlushFiftyChangedKeys(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bellhop-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  eng::setLogToStderr(false);
  {
    eng::SettingsStore store(dir / "settings.json");
    std::vector<std::string> keys;
    for (int i = 0; i < 50; ++i) keys.push_back("setting." + std::to_string(i));
    std::int32_t frame = 0;
    for (auto _ : state) {
      ++frame;  // every value differs from the previous frame's, so all 50 are changes
      for (int i = 0; i < 50; ++i) {
        switch (i % 3) {
          case 0:
            store.setBool(keys[i], (frame + i) % 2 == 0);
            break;
          case 1:
            store.setInt(keys[i], frame * 50 + i);
            break;
          default:
            store.setString(keys[i], "player name " + std::to_string(frame + i));
        }
      }
      if (!store.flushIfDirty()) state.SkipWithError("flush failed");
    }
  }
  eng::setLogToStderr(true);
  fs::remove_all(dir);
}
BENCHMARK(BM_FlushFiftyChangedKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
