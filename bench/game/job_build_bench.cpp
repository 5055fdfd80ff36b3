// Building the room level: its scene file read and turned into nodes, its timeline, and every
// picture it shows decoded into the texture cache, as happens when the level opens. The scene
// file cache is emptied first, so each build reads the file as the first visit does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/all.hpp"
#include "levels/GamePlaySceneCleaning.hpp"

namespace {

void BM_RoomLevelBuild(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::Engine engine({std::filesystem::temp_directory_path() / "bellhop-room-bench" / "settings.json"});
  engine.files().setResourceRoot(BELLHOP_ASSET_ROOT);
  for (const char* folder : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
    engine.files().addSearchPath(folder);
  for (auto _ : state) {
    engine.scenes().forgetAll();
    auto scene = GamePlaySceneCleaning::createScene();
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene = nullptr;
    engine.events().removeAllListeners();
    state.ResumeTiming();
  }
  state.counters["textures"] = static_cast<double>(engine.textures().size());
}
BENCHMARK(BM_RoomLevelBuild)->Unit(benchmark::kMillisecond);

}  // namespace
