// Live reload, from a save to what the player sees: an SVG saved until its new pixels are on the
// next frame (the rebuild through the build's asset target included), a particle file, a scene
// file; and what the watch costs a frame when nothing changes. On the watch fixture of the tests
// (a copy of the sources with its own tree), put back as it was at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>

#include "app/Application.hpp"
#include "engine/all.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/asset_watch.hpp"
#include "screens/MainMenu.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kFixture = BELLHOP_WATCH_FIXTURE;

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void save(const fs::path& file, const std::string& text) {
  const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".swp");
  std::ofstream(temp, std::ios::binary) << text;
  fs::rename(temp, file);
}

// The game on its main menu, on the fixture's tree, with the watch on its sources.
struct Game {
  eng::Engine engine{{kFixture / "bench-settings.json"}};
  std::optional<desktop::AssetWatch> watch;

  Game() {
    eng::setLogToStderr(false);
    engine.view().open("bench");
    engine.view().setFrameSize({1280, 720});
    engine.setRenderer(eng::Renderer::createHeadless(1280, 720));
    engine.files().setResourceRoot(kFixture / "assets");
    Application().applicationDidFinishLaunching();
    for (int frame = 0; frame < 30 * 20; ++frame) {
      engine.director().stepFrame();
      eng::Scene* scene = engine.director().runningScene();
      if (scene && !scene->children().empty() &&
          dynamic_cast<MainMenu*>(scene->children()[0].get()) &&
          !engine.director().isInTransition())
        break;
    }
    std::string error;
    auto pipeline = desktop::AssetPipeline::of(kFixture / "assets", error);
    if (pipeline) watch.emplace(engine, std::move(*pipeline), realSeconds);
  }
  ~Game() { eng::setLogToStderr(true); }

  // Frames, drawn, until the rebuild after the save is in.
  void settle() {
    const int before = watch->rebuilds();
    while (!(watch->idle() && watch->rebuilds() > before)) {
      watch->poll();
      engine.director().stepFrame();
    }
    engine.director().stepFrame();
    engine.renderFrame();
  }
};

// Saves `source` (relative to the fixture's sources) as `a`, then `b`, ... each time timed until
// the player sees it.
void saveUntilSeen(benchmark::State& state, const char* source, const std::string& a,
                   const std::string& b) {
  Game game;
  if (!game.watch) {
    state.SkipWithError("the watch fixture is not built");
    return;
  }
  const fs::path file = kFixture / "sources" / source;
  const std::string original = readText(file);
  bool flip = false;
  for (auto _ : state) {
    save(file, (flip = !flip) ? a : b);
    game.settle();
  }
  save(file, original);
  game.settle();
}

void BM_PictureSavedUntilItsPixelsAreDrawn(benchmark::State& state) {
  const std::string svg = readText(kFixture / "sources/misc/menu/lobby.svg");
  saveUntilSeen(state, "misc/menu/lobby.svg", svg + "<!-- a -->", svg + "<!-- b -->");
}
BENCHMARK(BM_PictureSavedUntilItsPixelsAreDrawn)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ParticleFileSavedUntilItsSystemsRestart(benchmark::State& state) {
  const std::string plist = readText(kFixture / "sources/misc/particles/playHeart.plist");
  saveUntilSeen(state, "misc/particles/playHeart.plist", plist + "\n", plist + "\n\n");
}
BENCHMARK(BM_ParticleFileSavedUntilItsSystemsRestart)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SceneFileSavedUntilTheScreenIsBuiltAnew(benchmark::State& state) {
  const std::string scene = readText(kFixture / "sources/scenes/MainScene.csb.json");
  saveUntilSeen(state, "scenes/MainScene.csb.json", scene + " ", scene + "  ");
}
BENCHMARK(BM_SceneFileSavedUntilTheScreenIsBuiltAnew)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What watching costs a frame while nothing is saved.
void BM_WatchPollWithNothingSaved(benchmark::State& state) {
  Game game;
  if (!game.watch) {
    state.SkipWithError("the watch fixture is not built");
    return;
  }
  for (auto _ : state) game.watch->poll();
}
BENCHMARK(BM_WatchPollWithNothingSaved);

}  // namespace
