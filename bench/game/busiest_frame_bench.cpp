// Each job's busiest frames at 1280 x 720, and the dress-up's arrival and photo, reached the way a child gets there: the whole game
// from launch, its playthrough script played through the desktop host's controls up to the
// step that costs most. One iteration is one frame there: for a rub, the finger's move over
// the target first; then the frame's update and the headless render. Besides the mean, the
// "median_ms" counter is the median frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/game/game_run.hpp"
#include "engine/base/log.hpp"
#include "levels/GamePlaySceneDressUp.hpp"

namespace {

struct BusiestStep {
  const char* script;  // under tests/scripts/
  // The script is played until the command on this line is due; it does not run.
  int stopAtLine;
  // The node rubbed back and forth, finger down; null: the frames run untouched.
  const char* rubbed;
  // Frames before the measured ones (a steady state; no rubbed target finished meanwhile).
  int warmUp = 20;
};

// The game at 1280 x 720, drawn by the headless rasteriser.
class GameRun : public bench_support::GameRun {
 public:
  GameRun() : bench_support::GameRun({"busiest-frame-bench", 1280, 720, true, std::nullopt}) {}
  void frame() {
    engine().director().stepFrame();
    engine().renderFrame();
  }
  eng::Renderer* renderer() { return engine().renderer(); }
};

constexpr int kMeasuredFrames = 60;
// A flight lasts 0.7 s.
constexpr int kFlightFrames = 18;

void busiestFrames(benchmark::State& state, BusiestStep step) {
  eng::setLogToStderr(false);
  GameRun run;
  if (std::string problem = run.playUntil(step.script, step.stopAtLine); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  std::optional<eng::Vec2> centre;
  if (step.rubbed && !(centre = run.locate(step.rubbed))) {
    state.SkipWithError("the rubbed node is not on screen");
    return;
  }
  int moves = 0;
  auto oneFrame = [&] {
    if (centre) run.move({centre->x + (++moves % 2 ? 3.f : -3.f), centre->y});
    run.frame();
  };
  for (int i = 0; i < step.warmUp; ++i) oneFrame();
  std::vector<double> frameMs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    oneFrame();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["quads"] = static_cast<double>(run.renderer()->lastQuads());
}

// The lines are those of the playthrough scripts: the first rub over the step's target, or
// the wait that follows the tap starting the step.
void BM_ReceptionClothRubbing(benchmark::State& s) { busiestFrames(s, {"reception-playthrough.script", 33, "dust1"}); }
void BM_ReceptionMachineRubbing(benchmark::State& s) { busiestFrames(s, {"reception-playthrough.script", 44, "rub1"}); }
void BM_PizzaBaking(benchmark::State& s) { busiestFrames(s, {"pizza-playthrough.script", 18, nullptr}); }
void BM_PizzaPouring(benchmark::State& s) { busiestFrames(s, {"pizza-playthrough.script", 24, nullptr}); }
void BM_PoolBrushRubbing(benchmark::State& s) { busiestFrames(s, {"pool-playthrough.script", 38, "dust1"}); }
// The hat in flight while the dress's burst and both sparkle sweeps are still going.
void BM_DressUpFlight(benchmark::State& s) { busiestFrames(s, {"dressup-playthrough.script", 17, nullptr, 2}); }
BENCHMARK(BM_ReceptionClothRubbing)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_ReceptionMachineRubbing)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_PizzaBaking)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_PizzaPouring)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_PoolBrushRubbing)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_DressUpFlight)->Unit(benchmark::kMillisecond)->Iterations(kFlightFrames);

// A dress arriving: its picture and the five matching ones (skirt, four sleeves), none decoded
// before, decoded and set in the frame the flight ends. One iteration is one game played to the
// tap on the dress; only the arrival's frame is timed.
void BM_DressUpArrival(benchmark::State& state) {
  for (auto _ : state) {
    GameRun run;
    if (std::string problem = run.playUntil("dressup-playthrough.script", 12); !problem.empty()) {
      state.SkipWithError(problem.c_str());
      return;
    }
    auto* dressUp = run.screen<GamePlaySceneDressUp>();
    const auto icon = run.locate("dress2");
    if (!dressUp || !icon) {
      state.SkipWithError("the dress-up is not on stage");
      return;
    }
    run.tap(*icon);
    eng::Sprite* dress = dressUp->display(GamePlaySceneDressUp::Dress);
    double arrival = 0;
    for (int frame = 0; frame < 40 && arrival == 0; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      run.engine().director().stepFrame();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (dress->texture()->name() == "DressUp/1/2.png") arrival = seconds;
    }
    if (arrival == 0) {
      state.SkipWithError("the dress never arrived");
      return;
    }
    state.SetIterationTime(arrival);
  }
}
BENCHMARK(BM_DressUpArrival)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A photo: the frame captured to PNG.
void BM_DressUpPhoto(benchmark::State& state) {
  GameRun run;
  if (std::string problem = run.playUntil("dressup-playthrough.script", 11); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  run.frame();
  const auto photo = std::filesystem::temp_directory_path() / "bellhop-busiest-frame-bench" / "GalleryImageName.png";
  for (auto _ : state) {
    if (!run.renderer()->savePng(photo.string())) {
      state.SkipWithError("the photo could not be written");
      return;
    }
  }
}
BENCHMARK(BM_DressUpPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
