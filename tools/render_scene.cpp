// render-scene: draws one scene file headless into a PNG, for looking at art while making it.
// By default the file's tree stands where the game puts a screen's tree: as the file places its
// root, in the 960 × 640 design space. See docs/tools.md.

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/SearchPaths.hpp"
#include "engine/all.hpp"
#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"
#include "tools/scratch_folder.hpp"
#include "tools/tool_command_line.hpp"

namespace fs = std::filesystem;

namespace {

// Draws one scene file into one PNG, optionally moved, scaled, dressed with other pictures and
// played for a while. The file is first read as plain data, so that a bad file or an unknown
// animation ends the run with status 2 before a scene is built. Then the node tree is loaded,
// changed as the options ask, run by the director and drawn over a filled background. Engine log
// lines and sprites that --set cannot find share one flag, which turns the exit status to 1
// although the PNG is still written.
constexpr const char* kTool = "render-scene";

constexpr const char* kUsage =
    "usage: render-scene ASSET_ROOT FILE.csb OUT.png [options]\n"
    "\n"
    "Draws the scene file FILE.csb of the runtime asset tree ASSET_ROOT (build/assets) into the\n"
    "PNG OUT.png, as the game shows it: the 960x640 design space fitted to the picture, the\n"
    "file's root where the file puts it (the job scenes, the menu and the level selection all\n"
    "stand at the origin, bottom left).\n"
    "\n"
    "  --size WxH          picture size in pixels (default 960x640, one pixel a design point)\n"
    "  --at X,Y            moves the file's root to X,Y in design points (for a character the\n"
    "                      game places inside another tree, e.g. --at 480,80)\n"
    "  --scale S           the root's scale (default: the file's own)\n"
    "  --play NAME         plays the file's own animation NAME ...\n"
    "  --seconds T         ... for T seconds of game time before the picture (default 0)\n"
    "  --set PATH=PICTURE  shows PICTURE on the sprite at PATH (names from the root, \"a/b/c\"),\n"
    "                      as the game does when it dresses a character; may repeat\n"
    "  --background R,G,B  the colour behind (default 200,200,200)\n"
    "  -h, --help          this text\n"
    "\n"
    "Missing pictures and nodes are named on standard error as the game logs them.\n"
    "Exit status: 0 drawn with everything found, 1 drawn with something missing (or the PNG\n"
    "could not be written), 2 bad arguments, a scene file that is missing or unreadable, or an\n"
    "animation the file does not have.\n";

// "a/b/c" gives three parts. An empty part in the middle is kept ("a//b" gives "a", "", "b"), one
// after a final separator is dropped, and empty text gives no parts.
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

// A scene file given by its path inside the tree (build/assets/scenes/Level1.csb) goes by the
// name the game gives it (Level1.csb).
std::string gameName(const fs::path& root, const std::string& file) {
  std::error_code error;
  // What is not a file as seen from the current folder is taken to be a game name already and
  // passes unchanged, for the engine to look up.
  if (!fs::is_regular_file(file, error)) return file;
  const fs::path absolute = fs::absolute(file, error).lexically_normal();
  for (const char* folder : game::kSearchPaths) {
    // Both sides are made absolute and normal, as the comparison is purely textual. The first
    // search folder that contains the file wins, and folders below it stay in the name.
    const fs::path relative = absolute.lexically_relative(fs::absolute(root, error).lexically_normal() / folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
  }
  // A file outside all the search folders keeps the name as typed.
  return file;
}

// What the command line asked for. `at` and `scale` are optional so that, when not given, the root
// keeps the position and scale the scene file sets.
struct Options {
  fs::path root;
  std::string file;
  fs::path out;
  int width = 960, height = 640;
  std::optional<eng::Vec2> at;
  std::optional<float> scale;
  std::string play;
  double seconds = 0;
  // Path and picture pairs in the order typed. main applies them in that order, so for two
  // settings of the same sprite the later one is applied last.
  std::vector<std::pair<std::string, std::string>> dressed;
  eng::Color3B background{200, 200, 200};
};

// Empty when the arguments are good, else what was wrong.
std::string parse(int argc, char** argv, Options& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.size() < 2 || option[0] != '-') {
      // Collected first and counted after the loop, so options may stand before, between or after
      // the three names.
      positional.push_back(option);
      continue;
    }
    if (i + 1 >= argc) return option + " needs a value";
    const std::string value = argv[++i];
    if (option == "--size") {
      const auto size = tools::parseSize(value, 1, 8192);
      if (!size) return "--size takes WxH, 1 to 8192 pixels each (not \"" + value + "\")";
      std::tie(o.width, o.height) = *size;
    } else if (option == "--at") {
      const auto at = tools::parsePoint(value);
      if (!at) return "--at takes X,Y in design points (not \"" + value + "\")";
      o.at = eng::Vec2{at->first, at->second};
    } else if (option == "--scale") {
      const auto scale = tools::parseNumber(value);
      // Written as !(x > 0) rather than x <= 0 so that "nan", which parseNumber can read, is
      // refused too: every comparison with it is false.
      if (!scale || !(*scale > 0)) return "--scale takes a number above 0 (not \"" + value + "\")";
      o.scale = static_cast<float>(*scale);
    } else if (option == "--play") {
      o.play = value;
    } else if (option == "--seconds") {
      const auto seconds = tools::parseNumber(value);
      // The same negated form turns NaN away, and the upper limit bounds the number of frames main
      // has to step through.
      if (!seconds || !(*seconds >= 0) || *seconds > 3600)
        return "--seconds takes seconds from 0 to 3600 (not \"" + value + "\")";
      o.seconds = *seconds;
    } else if (option == "--set") {
      // Splits at the first '=', so a picture name may hold one itself: "a/b=c=d.png" sets c=d.png
      // on a/b. Both sides must be non-empty.
      const auto eq = value.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
        return "--set takes PATH=PICTURE (not \"" + value + "\")";
      o.dressed.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (option == "--background") {
      int r = 0, g = 0, b = 0;
      char end = 0;
      // The extra %c catches anything left over: "1,2,3" fills three fields and passes, "1,2,3x"
      // fills four and "1,2" two, and both are refused. The range is checked before the casts
      // below, which would otherwise wrap 256 to 0.
      if (std::sscanf(value.c_str(), "%d,%d,%d%c", &r, &g, &b, &end) != 3 || r < 0 || g < 0 ||
          b < 0 || r > 255 || g > 255 || b > 255)
        return "--background takes R,G,B from 0 to 255 (not \"" + value + "\")";
      o.background = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                      static_cast<std::uint8_t>(b)};
    } else {
      return "unknown option " + option;
    }
  }
  if (positional.size() != 3)
    return "ASSET_ROOT, FILE.csb and OUT.png needed, " + std::to_string(positional.size()) +
           " given";
  o.root = positional[0];
  // Done after the loop because the name depends on the root, which is known only once all
  // positional arguments are in.
  o.file = gameName(o.root, positional[1]);
  o.out = positional[2];
  std::error_code error;
  if (!fs::is_directory(o.root, error)) return tools::shown(o.root) + " is not a folder";
  return {};
}

// "" when the file has the animation, else the line that says what it has.
std::string noAnimation(const eng::SceneData& scene, const std::string& name) {
  // For a file with idle and walk, asking for run gives a message ending in: its animations:
  // "idle", "walk". main prints it and stops.
  if (scene.animation(name)) return {};
  std::string has;
  for (const eng::AnimationData& a : scene.animations)
    has += (has.empty() ? "\"" : ", \"") + a.name + "\"";
  return scene.file + " has no animation \"" + name + "\" (" +
         (has.empty() ? std::string("it has none") : "its animations: " + has) + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (tools::wantsHelp(argc, argv)) return tools::printUsage(kUsage);
  Options o;
  if (const std::string why = parse(argc, argv, o); !why.empty()) return tools::refuse(kTool, why);

  // Every line the engine logs goes to standard error once, and counts as something missing.
  bool missing = false;
  eng::setLogToStderr(false);
  // Prints each line with an explicit length, since a string_view need not end in a null
  // character. `missing` is declared before the engine and so outlives it while the hook holds a
  // reference.
  eng::setLogHook([&missing](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    missing = true;
  });
  // Declared before the engine so that the settings folder is removed after the engine is
  // destroyed.
  const tools::ScratchFolder scratch("render-scene");
  eng::Engine engine({scratch.path() / "settings.json"});
  engine.files().setResourceRoot(o.root);
  game::addSearchPaths(engine.files());
  engine.view().open(kTool);
  // The design size stays fixed while the frame follows --size, so positions in the scene and in
  // --at do not change with the picture: at 1920x1280 each design point covers two pixels each
  // way.
  engine.view().setDesignResolution(eng::View::kDefaultDesignSize, eng::ResolutionPolicy::ExactFit);
  engine.view().setFrameSize({static_cast<float>(o.width), static_cast<float>(o.height)});
  engine.setRenderer(eng::Renderer::createHeadless(o.width, o.height));

  // The file itself first, so that a missing or broken one is said once, before anything draws.
  std::string error;
  const auto data = engine.scenes().read(o.file, &error);
  if (!data) {
    // Decides which message to give. A name found in no search folder gets one listing the
    // folders; a file that was found but could not be read keeps the reader's own words.
    if (engine.files().fullPathFor(o.file).empty()) {
      std::string folders;
      for (const char* folder : game::kSearchPaths) folders += (folders.empty() ? "" : ", ") + std::string(folder);
      error = "no scene file " + o.file + " in " + tools::shown(o.root) + " (looked in its folders " +
              folders + ")";
    }
    std::fprintf(stderr, "%s: %s\n", kTool, error.c_str());
    return tools::kBadArguments;
  }
  if (!o.play.empty()) {
    // Checked on the data just read, so a misspelt name is refused with status 2 instead of giving
    // a picture with nothing playing.
    if (const std::string why = noAnimation(*data, o.play); !why.empty()) {
      std::fprintf(stderr, "%s: %s\n", kTool, why.c_str());
      return tools::kBadArguments;
    }
  }

  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  auto tree = engine.scenes().loadTree(o.file);
  if (!tree) return 1;  // its line was logged
  if (o.at) tree->setPosition(*o.at);
  if (o.scale) tree->setScale(*o.scale);
  layer->addChild(tree);
  for (const auto& [path, picture] : o.dressed) {
    eng::Node* node = tree.get();
    // Walks down one name at a time. Once a child is not found, node stays null for the rest of
    // the path, and the cast of null is null too, so the single test below covers both a missing
    // node and a node that is not a sprite.
    for (const std::string& name : split(path, '/')) node = node ? node->getChildByName(name) : nullptr;
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite) {
      std::fprintf(stderr, "%s: no sprite at \"%s\" in %s\n", kTool, path.c_str(), o.file.c_str());
      missing = true;
      // The other settings are still applied and the picture is still drawn; just the exit status
      // tells of the gap.
      continue;
    }
    sprite->setPicture(picture);
    // Shows the sprite even if the scene file has it hidden.
    sprite->setVisible(true);
  }
  engine.director().runWithScene(scene);
  if (!o.play.empty()) {
    auto timeline = engine.scenes().loadTimeline(o.file);
    if (!timeline) return 1;
    tree->runAction(timeline);
    timeline->play(o.play, true);
  }
  // One step is taken whatever --seconds says. The target time is measured after it, so `--seconds
  // 0` draws the scene after exactly this step.
  engine.director().stepFrame();
  // The small tolerance in the loop stops rounding in the summed steps from adding a frame: a
  // clock a hair under the target counts as there. A time between two steps ends at the first step
  // past it.
  const double until = engine.director().time() + o.seconds;
  while (engine.director().time() + 1e-9 < until) engine.director().stepFrame();
  eng::Renderer& renderer = *engine.renderer();
  // Covers the whole picture, sized in pixels rather than design points, and must come before
  // drawTree, or it would paint over the scene.
  renderer.fillRect({0, 0, static_cast<float>(o.width), static_cast<float>(o.height)},
                    {o.background.r, o.background.g, o.background.b, 255});
  renderer.drawTree(*scene, engine.view());
  if (!renderer.savePng(o.out.string())) {
    std::fprintf(stderr, "%s: cannot write %s\n", kTool, o.out.string().c_str());
    return 1;
  }
  return missing ? 1 : 0;
}
