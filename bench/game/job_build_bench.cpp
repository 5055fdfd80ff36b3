// Building a job: its scene file read and turned into nodes, its timelines, and every picture it
// shows decoded into the texture cache, as happens when the job opens. The scene file cache is
// emptied first, so each build reads the file as the first visit does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_assets.hpp"
#include "engine/all.hpp"
#include "levels/GamePlaySceneBaking.hpp"
#include "levels/GamePlaySceneCleaning.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlayScenePool.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"

namespace {

template <class Job>
void BM_JobBuild(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::Engine engine({std::filesystem::temp_directory_path() / "bellhop-job-bench" / "settings.json"});
  bench::findGameAssets(engine);
  for (auto _ : state) {
    engine.scenes().forgetAll();
    auto scene = Job::createScene();
    if (!scene) {
      state.SkipWithError("the job did not open");
      break;
    }
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene = nullptr;
    engine.events().removeAllListeners();
    state.ResumeTiming();
  }
  state.counters["textures"] = static_cast<double>(engine.textures().size());
}
BENCHMARK_TEMPLATE(BM_JobBuild, GamePlaySceneCleaning)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JobBuild, GamePlaySceneReceptionCleaning)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JobBuild, GamePlaySceneBaking)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JobBuild, GamePlayScenePool)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_JobBuild, GamePlaySceneDressUp)->Unit(benchmark::kMillisecond);

}  // namespace
