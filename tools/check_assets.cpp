// check-assets: checks the runtime asset tree. Every scene file must read, and everything it
// names must be there: included scene files, pictures, particle files (and their pictures), and
// the nodes its tracks animate. One line a problem; a missing picture or particle file is one
// line naming every node that uses it. See docs/tools.md.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/SearchPaths.hpp"
#include "engine/base/log.hpp"
#include "engine/particles/particle_config.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/timeline/scene_data.hpp"
#include "tools/tool_command_line.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTool = "check-assets";

constexpr const char* kUsage =
    "usage: check-assets [ASSET_ROOT]\n"
    "\n"
    "Checks every scene file (.csb) of the runtime asset tree ASSET_ROOT the way the game reads\n"
    "it: the file must read, and its included scene files, pictures, particle files (and their\n"
    "pictures) and the nodes its animations move must be there, found through the game's search\n"
    "folders. ASSET_ROOT is the built tree (build/assets), not the sources under assets/; without\n"
    "it, the tree built next to this program.\n"
    "\n"
    "Prints one line a problem (a missing picture once, with the nodes that use it), then\n"
    "\"check-assets: N scene files, M problems\".\n"
    "\n"
    "Exit status: 0 no problem, 1 problems found, 2 bad arguments or a folder without scene files.\n";

// Who uses a missing file: the node's path from the scene's root, and where it comes from.
std::string nodeName(const std::string& path, const std::string& file, const std::string& scene) {
  std::string name = path.empty() ? "the root" : "\"" + path + "\"";
  if (file != scene) name += " (from " + file + ")";
  return name;
}

// A key's frame, and the animation it belongs to when one holds it.
std::string when(const eng::SceneData& scene, int frame) {
  for (const eng::AnimationData& a : scene.animations)
    if (frame >= a.start && frame <= a.end)
      return "in animation \"" + a.name + "\" (frame " + std::to_string(frame) + ")";
  return "at frame " + std::to_string(frame);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

class Checker {
 public:
  explicit Checker(const fs::path& root) {
    files_.setResourceRoot(root);
    game::addSearchPaths(files_);  // as the game searches
  }

  void checkScene(const std::string& name) {
    std::string error;
    auto data = read(name, &error);
    if (!data) return problem(error);
    scene_ = name;
    std::set<std::string> paths;
    std::vector<std::string> including{name};
    collect(data->root, *data, "", paths, including);
    for (std::size_t i = 0; i < data->tracks.size(); ++i) {
      const auto& track = data->tracks[i];
      if (!paths.count(track.nodePath))
        problem("scene " + name + ": $.tracks[" + std::to_string(i) + "].node: no node \"" +
                track.nodePath + "\" in the tree");
      if (track.property != eng::TrackProperty::Picture) continue;
      for (const auto& key : track.keys)
        checkPicture(key.text, nodeName(track.nodePath, name, name) + " " + when(*data, key.frame));
    }
    reportMissing();
  }

  int problems() const { return problems_; }

 private:
  void problem(const std::string& line) {
    std::printf("%s\n", line.c_str());
    ++problems_;
  }

  // A missing file of the scene being checked, and one more user of it.
  void missing(const std::string& what, const std::string& user) {
    auto found = std::find_if(missing_.begin(), missing_.end(),
                              [&](const auto& entry) { return entry.first == what; });
    if (found == missing_.end()) {
      missing_.emplace_back(what, std::vector<std::string>{});
      found = std::prev(missing_.end());
    }
    if (std::find(found->second.begin(), found->second.end(), user) == found->second.end())
      found->second.push_back(user);
  }

  // One line a missing file of the scene, in the order they were met, naming who uses it.
  void reportMissing() {
    for (const auto& [what, users] : missing_)
      problem("scene " + scene_ + ": " + what + ", used by " + joined(users));
    missing_.clear();
  }

  // Returns null with the reason in error, so each caller can word the problem its own way.
  std::shared_ptr<const eng::SceneData> read(const std::string& name, std::string* error) {
    const std::string path = files_.fullPathFor(name);
    if (path.empty()) {
      *error = "scene " + name + ": not found";
      return nullptr;
    }
    const auto bytes = eng::FileUtils::readFile(path);
    if (!bytes) {
      *error = "scene " + name + ": cannot be read";
      return nullptr;
    }
    return eng::parseSceneData(*bytes, name, error);
  }

  void checkPicture(const std::string& picture, const std::string& user) {
    if (files_.fullPathFor(picture).empty()) missing("missing picture \"" + picture + "\"", user);
  }

  void checkParticles(const std::string& file, const std::string& user) {
    const std::string path = files_.fullPathFor(file);
    if (path.empty()) return missing("missing particle file \"" + file + "\"", user);
    if (!checkedParticles_.insert(path).second) return;
    const auto bytes = eng::FileUtils::readFile(path);
    std::string error;
    const auto config = bytes ? eng::parseParticleConfig(*bytes, file, &error) : std::nullopt;
    if (!config)
      return problem("scene " + scene_ + ": " + (bytes ? error : "cannot read " + file));
    if (config->textureFileName.empty()) return;
    const fs::path beside = fs::path(path).parent_path() / config->textureFileName;
    if (!fs::is_regular_file(beside) && files_.fullPathFor(config->textureFileName).empty())
      problem("particles " + file + ": missing picture \"" + config->textureFileName + "\"");
  }

  // Node paths of the tree as the game builds it, with included files expanded.
  void collect(const eng::NodeData& node, const eng::SceneData& scene, const std::string& path,
               std::set<std::string>& paths, std::vector<std::string>& including) {
    paths.insert(path);
    auto child = [&](const eng::NodeData& c) {
      return path.empty() ? c.name : path + "/" + c.name;
    };
    switch (node.kind) {
      case eng::NodeData::Kind::Sprite:
        checkPicture(node.picture, nodeName(path, scene.file, scene_));
        break;
      case eng::NodeData::Kind::Particles:
        checkParticles(node.file, nodeName(path, scene.file, scene_));
        break;
      case eng::NodeData::Kind::Include: {
        if (std::find(including.begin(), including.end(), node.file) != including.end()) {
          problem("scene " + scene.file + ": " + node.jsonPath + ": \"" + node.file +
                  "\" includes itself");
          break;
        }
        std::string error;
        auto included = read(node.file, &error);
        if (!included) {
          problem("scene " + scene.file + ": " + node.jsonPath + ": missing include (" + error +
                  ")");
          break;
        }
        including.push_back(node.file);
        for (const auto& c : included->root.children)
          collect(c, *included, child(c), paths, including);
        // The included root itself may be a sprite or particles too.
        if (included->root.kind != eng::NodeData::Kind::Node) {
          eng::NodeData rootOnly = included->root;
          rootOnly.children.clear();
          collect(rootOnly, *included, path, paths, including);
        }
        including.pop_back();
        break;
      }
      case eng::NodeData::Kind::Node:
        break;
    }
    for (const auto& c : node.children) collect(c, scene, child(c), paths, including);
  }

  eng::FileUtils files_;
  std::string scene_;  // the scene file being checked
  std::vector<std::pair<std::string, std::vector<std::string>>> missing_;
  std::set<std::string> checkedParticles_;
  int problems_ = 0;
};

// Scene files below `root`, relative to it, sorted; `sources` counts the scene sources
// (.csb.json) met on the way, the sign of the source tree.
std::vector<std::string> sceneFiles(const fs::path& root, int& sources) {
  std::vector<std::string> scenes;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const fs::path& file = it->path();
    if (file.extension() == ".csb") scenes.push_back(fs::relative(file, root).string());
    if (file.extension() == ".json" && file.stem().extension() == ".csb") ++sources;
  }
  std::sort(scenes.begin(), scenes.end());
  return scenes;
}

// Why a folder without scene files cannot be checked, naming the tree to give instead.
std::string noScenes(const fs::path& root, int sources) {
  const fs::path built = tools::builtAssetsBesideProgram();
  const std::string expected = built.empty() ? "build/assets" : tools::shown(built);
  std::string why = tools::shown(root) + " holds no scene files (.csb): give the built asset tree, " +
                    expected;
  if (sources > 0)
    why += " (" + tools::shown(root) + " looks like the source tree: its " +
           std::to_string(sources) + " scene sources are .csb.json; ./run-game.sh builds them)";
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  if (tools::wantsHelp(argc, argv)) return tools::printUsage(kUsage);
  if (argc > 2) return tools::refuse(kTool, "one asset tree at a time");
  if (argc == 2 && argv[1][0] == '-') return tools::refuse(kTool, std::string("unknown option ") + argv[1]);
  fs::path root = argc == 2 ? fs::path(argv[1]) : tools::builtAssetsBesideProgram();
  if (root.empty()) return tools::refuse(kTool, "no asset tree given, and none built next to this program");
  std::error_code error;
  if (!fs::is_directory(root, error))
    return tools::refuse(kTool, tools::shown(root) + " is not a folder");
  int sources = 0;
  const std::vector<std::string> scenes = sceneFiles(root, sources);
  if (scenes.empty()) {
    std::fprintf(stderr, "%s: %s\n", kTool, noScenes(root, sources).c_str());
    return tools::kBadArguments;
  }
  eng::setLogToStderr(false);
  Checker checker(root);
  for (const auto& relative : scenes) {
    // Checked under the name the game uses: relative to its search folder.
    fs::path name = relative;
    for (const char* folder : game::kSearchPaths) {
      const std::string prefix = std::string(folder) + "/";
      if (relative.rfind(prefix, 0) == 0) name = relative.substr(prefix.size());
    }
    checker.checkScene(name.string());
  }
  std::printf("%s: %zu scene files, %d problems\n", kTool, scenes.size(), checker.problems());
  return checker.problems() == 0 ? 0 : 1;
}
