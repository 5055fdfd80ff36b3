// A frame of the reception desk at 1280 x 720 once the panel is in: everything still on stage
// (the litter, the dirt, the keys in their box), the receptionist at work, the opening sparkle.
// One iteration is the frame's update and the headless render.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_assets.hpp"
#include "engine/all.hpp"
#include "engine/render/renderer.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"

namespace {

void BM_ReceptionFrame(benchmark::State& state) {
  eng::setLogToStderr(false);
  eng::Engine engine{{std::filesystem::temp_directory_path() / "bellhop-reception-frame-bench" / "settings.json"}};
  bench::findGameAssets(engine);
  bench::drawHeadless(engine);
  auto scene = GamePlaySceneReceptionCleaning::createScene();
  if (!scene) {
    state.SkipWithError("the reception desk did not open");
    return;
  }
  engine.director().runWithScene(scene);
  for (int frame = 0; frame < 150; ++frame) engine.director().stepFrame();  // the panel is in
  for (auto _ : state) {
    engine.director().stepFrame();
    engine.renderFrame();
  }
  state.counters["quads"] = static_cast<double>(engine.renderer()->lastQuads());
}
BENCHMARK(BM_ReceptionFrame)->Unit(benchmark::kMillisecond);

}  // namespace
