// Checks the runtime asset tree: every scene file must read, and everything it names must be
// there: included scene files, pictures, particle files (and their pictures), and the nodes its
// tracks animate. Prints one line a problem and exits with 1 when there is any.
//
//   check_assets ASSET_ROOT
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/particles/particle_config.hpp"
#include "app/SearchPaths.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/timeline/scene_data.hpp"

namespace fs = std::filesystem;

namespace {

// Checks one scene at a time and keeps a running count of problems. For each scene, collect walks
// the node tree, checking files and gathering node paths; the scene's tracks are then matched
// against those paths. Tracks inside an included file are not looked at during that walk, only
// when that file is checked as a scene itself.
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
    std::set<std::string> paths;
    // Starts with the scene's own name, so a scene that includes itself is caught at the first
    // step.
    std::vector<std::string> including{name};
    collect(data->root, *data, "", true, paths, including);
    for (std::size_t i = 0; i < data->tracks.size(); ++i) {
      const auto& track = data->tracks[i];
      // The paths cover included files too, so a track may animate a node that comes from an
      // include.
      if (!paths.count(track.nodePath))
        problem("scene " + name + ": $.tracks[" + std::to_string(i) + "].node: no node \"" +
                track.nodePath + "\" in the tree");
      for (const auto& key : track.keys)
        if (track.property == eng::TrackProperty::Picture) checkPicture(name, key.text);
    }
  }

  int problems() const { return problems_; }
  const eng::FileUtils& files() const { return files_; }

 private:
  void problem(const std::string& line) {
    std::printf("%s\n", line.c_str());
    ++problems_;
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

  void checkPicture(const std::string& scene, const std::string& picture) {
    if (files_.fullPathFor(picture).empty())
      problem("scene " + scene + ": missing picture \"" + picture + "\"");
  }

  void checkParticles(const std::string& scene, const std::string& file) {
    const std::string path = files_.fullPathFor(file);
    if (path.empty()) return problem("scene " + scene + ": missing particle file \"" + file + "\"");
    // Keyed by full path, so a file shared by several scenes is parsed once and its faults are
    // printed for the first scene only. A missing file returns above and is reported at each use.
    if (!checkedParticles_.insert(path).second) return;
    const auto bytes = eng::FileUtils::readFile(path);
    std::string error;
    // When the bytes cannot be read the parser never runs and error stays empty, hence the
    // separate message below.
    const auto config = bytes ? eng::parseParticleConfig(*bytes, file, &error) : std::nullopt;
    if (!config) return problem("scene " + scene + ": " + (bytes ? error : "cannot read " + file));
    if (config->textureFileName.empty()) return;
    // The picture may lie next to the particle file or anywhere on the search paths; it is missing
    // only when both fail.
    const fs::path beside = fs::path(path).parent_path() / config->textureFileName;
    if (!fs::is_regular_file(beside) && files_.fullPathFor(config->textureFileName).empty())
      problem("particles " + file + ": missing picture \"" + config->textureFileName + "\"");
  }

  // Node paths of the tree as the game builds it, with included files expanded.
  void collect(const eng::NodeData& node, const eng::SceneData& scene, const std::string& path,
               bool isRoot, std::set<std::string>& paths, std::vector<std::string>& including) {
    paths.insert(path);
    // The root's path is empty, so its child "a" is just "a", and a child "b" below that is "a/b".
    auto child = [&](const eng::NodeData& c) {
      return path.empty() ? c.name : path + "/" + c.name;
    };
    switch (node.kind) {
      case eng::NodeData::Kind::Sprite:
        checkPicture(scene.file, node.picture);
        break;
      case eng::NodeData::Kind::Particles:
        checkParticles(scene.file, node.file);
        break;
      case eng::NodeData::Kind::Include: {
        // Holds the chain of files being expanded, not every file seen. If A includes B and B
        // includes A, the chain is A, B when A turns up again, and the walk stops there instead of
        // recursing for ever.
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
        // The included root's children hang straight from the including node, and the root's own
        // name is dropped: a node "door" including a file whose root has a child "knob" gives
        // "door/knob".
        for (const auto& c : included->root.children)
          collect(c, *included, child(c), false, paths, including);
        // The included root itself may be a sprite or particles too.
        if (included->root.kind != eng::NodeData::Kind::Node) {
          eng::NodeData rootOnly = included->root;
          // The children were walked just above; leaving them in would report their problems
          // twice.
          rootOnly.children.clear();
          collect(rootOnly, *included, path, isRoot, paths, including);
        }
        // Taken off again so that a sibling may include the same file without being called a loop.
        including.pop_back();
        break;
      }
      case eng::NodeData::Kind::Node:
        break;
    }
    // An include node can have children of its own, which belong to the outer scene and share the
    // path with the included ones.
    for (const auto& c : node.children) collect(c, scene, child(c), false, paths, including);
  }

  eng::FileUtils files_;
  std::set<std::string> checkedParticles_;
  int problems_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ASSET_ROOT\n", argv[0]);
    // Status 2 means that nothing was checked, as opposed to 1 for problems found.
    return 2;
  }
  const fs::path root = argv[1];
  if (!fs::is_directory(root)) {
    std::fprintf(stderr, "check_assets: %s is not a folder\n", root.c_str());
    return 2;
  }
  eng::setLogToStderr(false);
  Checker checker(root);
  std::vector<std::string> scenes;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".csb")
      scenes.push_back(fs::relative(entry.path(), root).string());
  // Directory iteration has no set order; sorting keeps the report the same from run to run.
  std::sort(scenes.begin(), scenes.end());
  for (const auto& relative : scenes) {
    // Checked under the name the game uses: relative to its search folder.
    fs::path name = relative;
    for (const char* folder : game::kSearchPaths) {
      // The slash makes only whole folder names match: with a folder "scenes", "scenes/a.csb"
      // becomes "a.csb" while "scenes2/a.csb" is left as it is.
      const std::string prefix = std::string(folder) + "/";
      if (relative.rfind(prefix, 0) == 0) name = relative.substr(prefix.size());
    }
    checker.checkScene(name.string());
  }
  std::printf("check_assets: %zu scene files, %d problems\n", scenes.size(), checker.problems());
  return checker.problems() == 0 ? 0 : 1;
}
