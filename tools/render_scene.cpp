// render_scene: draws one scene file headless into a PNG, for looking at art while making it.
//
//   render_scene ASSET_ROOT FILE.csb OUT.png [options]
//     --size WxH          picture size in pixels (default 960x640, one pixel a design point)
//     --at X,Y            where the file's root stands, in design points (default 480,320)
//     --scale S           the root's scale (default 1)
//     --play NAME         plays the file's own timeline animation NAME ...
//     --seconds T         ... for T seconds of game time before the picture (default 0)
//     --set PATH=PICTURE  shows PICTURE on the sprite at PATH (names from the root, "a/b/c"),
//                         as the game does when it dresses a character; may repeat
//     --background R,G,B  the colour behind (default 200,200,200)
//
// Missing pictures and nodes are logged on standard error like the game logs them; the exit
// status is 1 when anything was missing, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/SearchPaths.hpp"
#include "engine/all.hpp"
#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace {

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

int usage(const char* why) {
  std::fprintf(stderr, "render_scene: %s\nusage: render_scene ASSET_ROOT FILE.csb OUT.png [--size WxH] [--at X,Y] "
                       "[--scale S] [--play NAME] [--seconds T] [--set PATH=PICTURE]... [--background R,G,B]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage("three arguments needed");
  const std::filesystem::path root = argv[1];
  const std::string file = argv[2], out = argv[3];
  int width = 960, height = 640;
  eng::Vec2 at{480, 320};
  float scale = 1;
  std::string play;
  double seconds = 0;
  std::vector<std::pair<std::string, std::string>> dressed;
  eng::Color3B background{200, 200, 200};
  for (int i = 4; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage(("no value for " + option).c_str());
    const std::string value = argv[++i];
    if (option == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return usage("--size takes WxH");
    } else if (option == "--at") {
      if (std::sscanf(value.c_str(), "%f,%f", &at.x, &at.y) != 2) return usage("--at takes X,Y");
    } else if (option == "--scale") {
      scale = std::strtof(value.c_str(), nullptr);
    } else if (option == "--play") {
      play = value;
    } else if (option == "--seconds") {
      seconds = std::strtod(value.c_str(), nullptr);
    } else if (option == "--set") {
      const auto eq = value.find('=');
      if (eq == std::string::npos) return usage("--set takes PATH=PICTURE");
      dressed.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (option == "--background") {
      int r, g, b;
      if (std::sscanf(value.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return usage("--background takes R,G,B");
      background = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    } else {
      return usage(("unknown option " + option).c_str());
    }
  }

  bool missing = false;
  eng::setLogHook([&missing](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    missing = true;
  });
  eng::Engine engine({std::filesystem::temp_directory_path() / "bellhop-render-scene" / "settings.json"});
  engine.files().setResourceRoot(root);
  game::addSearchPaths(engine.files());
  engine.view().open("render_scene");
  engine.view().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
  engine.setRenderer(eng::Renderer::createHeadless(width, height));

  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  auto tree = engine.scenes().loadTree(file);
  if (!tree) return 1;
  tree->setPosition(at);
  tree->setScale(scale);
  layer->addChild(tree);
  for (const auto& [path, picture] : dressed) {
    eng::Node* node = tree.get();
    for (const std::string& name : split(path, '/')) node = node ? node->getChildByName(name) : nullptr;
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) {
      std::fprintf(stderr, "render_scene: no sprite at \"%s\" in %s\n", path.c_str(), file.c_str());
      missing = true;
      continue;
    }
    sprite->setPicture(picture);
    sprite->setVisible(true);
  }
  engine.director().runWithScene(scene);
  if (!play.empty()) {
    auto timeline = engine.scenes().loadTimeline(file);
    if (!timeline) return 1;
    tree->runAction(timeline);
    timeline->play(play, true);
  }
  engine.director().stepFrame();
  const double until = engine.director().time() + seconds;
  while (engine.director().time() + 1e-9 < until) engine.director().stepFrame();
  eng::Renderer& renderer = *engine.renderer();
  renderer.fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)},
                    {background.r, background.g, background.b, 255});
  renderer.drawTree(*scene, engine.view());
  if (!renderer.savePng(out)) return 1;
  return missing ? 1 : 0;
}
