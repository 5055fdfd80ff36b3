// Arbitrary bytes as the room's scene file, then the job built from it and played a little: the
// opening, then a finger put on every node the job looked up and dragged over the others. A file
// the job cannot use must keep it from opening; one it opens must never crash it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/SearchPaths.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "engine/scene/director.hpp"
#include "fuzz_scratch.hpp"
#include "levels/GamePlaySceneCleaning.hpp"

namespace fs = std::filesystem;

namespace {

// The shipped asset tree, with the room's scene file taken from the fuzzer: it lies at the
// resource root itself, which is searched before the asset folders.
fs::path makeAssetRoot() {
  const fs::path& root = fuzz::scratch("bellhop-fuzz-job");
  for (const auto& folder : fs::directory_iterator(BELLHOP_ASSET_ROOT))
    if (folder.is_directory()) fs::create_directory_symlink(folder.path(), root / folder.path().filename());
  return root;
}

eng::Engine& engine() {
  static eng::Engine* engine = [] {
    eng::setLogToStderr(false);
    const fs::path root = makeAssetRoot();
    auto* e = new eng::Engine({root / "settings.json"});
    e->files().setResourceRoot(root);
    game::addSearchPaths(e->files());
    e->director().setAnimationInterval(1.0 / 30.0);
    e->view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
    e->view().setFrameSize({1280, 720});
    e->host().setSender([](const std::string&) {});
    e->director().runWithScene(eng::Scene::create());
    return e;
  }();
  return *engine;
}

eng::Vec2 centreOf(eng::Node* node) {
  const eng::Size s = node->contentSize();
  return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void playSome(GamePlaySceneCleaning& job) {
  eng::Engine& e = engine();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) e.director().stepFrame();
  };
  frames(160);  // the fade and the opening: the first slot becomes ready
  const auto& paths = job.neededNodes();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    eng::Node* from = job.root()->getChildByPath(paths[i]);
    eng::Node* to = job.root()->getChildByPath(paths[(i + 7) % paths.size()]);
    if (!from || !to) __builtin_trap();  // the job opened, so everything it looked up is there
    const eng::Vec2 a = centreOf(from), b = centreOf(to);
    e.events().dispatchTouch(eng::TouchPhase::Began, 1, a);
    for (int step = 1; step <= 4; ++step) e.events().dispatchTouch(eng::TouchPhase::Moved, 1, a + (b - a) * (step / 4.f));
    e.events().dispatchTouch(eng::TouchPhase::Ended, 1, b);
    frames(3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::Engine& e = engine();
  {
    std::ofstream out(e.files().resourceRoot() / "Level1.csb", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  e.scenes().forgetAll();  // read the new bytes, not the last input's
  eng::Ref<eng::Scene> scene = GamePlaySceneCleaning::createScene();
  if (scene) {
    e.director().replaceScene(scene, 0.0);
    e.director().stepFrame();
    playSome(*static_cast<GamePlaySceneCleaning*>(scene->children()[0].get()));
    // Leave it, so that the next input starts from an empty stage.
    e.director().replaceScene(eng::Scene::create(), 0.0);
    e.director().stepFrame();
  }
  return 0;
}
