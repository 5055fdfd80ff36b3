// The room's busiest frame at 1280 x 720: the cloth rubbed over a dust spot with the dust
// particles running. One iteration is what a frame of rubbing costs: the finger's move, the
// frame's update and the headless render. The level is played to that point through touches.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_assets.hpp"
#include "engine/all.hpp"
#include "engine/render/renderer.hpp"
#include "levels/GamePlaySceneCleaning.hpp"

namespace {

using Tool = GamePlaySceneCleaning::Tool;

struct RoomStage {
  eng::Engine engine{{std::filesystem::temp_directory_path() / "bellhop-room-frame-bench" / "settings.json"}};
  GamePlaySceneCleaning* room = nullptr;

  RoomStage() {
    eng::setLogToStderr(false);
    bench::findGameAssets(engine);
    bench::drawHeadless(engine);
    auto scene = GamePlaySceneCleaning::createScene();
    room = static_cast<GamePlaySceneCleaning*>(scene->children()[0].get());
    engine.director().runWithScene(scene);
  }
  eng::Node* part(const char* path) { return room->root()->getChildByPath(path); }
  eng::Vec2 at(const char* path) {
    eng::Node* n = part(path);
    return n->convertToWorldSpace({n->contentSize().width / 2, n->contentSize().height / 2});
  }
  void touch(eng::TouchPhase phase, eng::Vec2 p) { engine.events().dispatchTouch(phase, 1, p); }
  void tap(const char* path) {
    touch(eng::TouchPhase::Began, at(path));
    touch(eng::TouchPhase::Ended, at(path));
  }
  template <class Done>
  void stepUntil(Done done) {
    for (int frame = 0; frame < 30 * 30 && !done(); ++frame) engine.director().stepFrame();
  }
  void stepSeconds(double s) {
    const double until = engine.director().time() + s;
    while (engine.director().time() + 1e-9 < until) engine.director().stepFrame();
  }

  // Plays to the cloth held over dust spot 1; false if the level did not get there.
  bool holdClothOverDust() {
    stepUntil([&] { return room->isSlotReady(1); });
    tap("grid/btn1");
    stepUntil([&] { return room->isItemReady(0); });
    const char* items[] = {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"};
    for (const char* item : items) {
      touch(eng::TouchPhase::Began, at(item));
      touch(eng::TouchPhase::Moved, at("dummy"));
      touch(eng::TouchPhase::Ended, at("dummy"));
      stepSeconds(2.1);
    }
    stepUntil([&] { return room->isSlotReady(2); });
    tap("grid/btn2");
    stepUntil([&] { return room->isReady(Tool::Spray); });
    touch(eng::TouchPhase::Began, at("spray"));
    touch(eng::TouchPhase::Moved, at("dust4"));
    touch(eng::TouchPhase::Ended, at("dust4"));
    stepUntil([&] { return room->isReady(Tool::Cloth); });
    if (!room->isReady(Tool::Cloth)) return false;
    touch(eng::TouchPhase::Began, at("grid/btn3"));
    // A second of rubbing first, so the dust cloud is as full as it gets.
    rubFrames(30);
    return true;
  }
  int rubs = 0;
  void rubOnce() {
    const eng::Vec2 c = at("dust1");
    touch(eng::TouchPhase::Moved, {c.x + (++rubs % 2 ? 3.f : -3.f), c.y});
  }
  void rubFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      rubOnce();
      engine.director().stepFrame();
    }
  }
};

void BM_RoomBusiestFrame(benchmark::State& state) {
  RoomStage stage;
  if (!stage.holdClothOverDust()) {
    state.SkipWithError("the level did not reach the cloth step");
    return;
  }
  auto* dust = dynamic_cast<eng::ParticleSystem*>(stage.part("dustPart"));
  for (auto _ : state) {
    stage.rubOnce();
    stage.engine.director().stepFrame();
    stage.engine.renderFrame();
  }
  state.counters["dust_particles"] = dust ? static_cast<double>(dust->particleCount()) : -1;
  state.counters["quads"] = static_cast<double>(stage.engine.renderer()->lastQuads());
}
BENCHMARK(BM_RoomBusiestFrame)->Unit(benchmark::kMillisecond);

}  // namespace
