/*
 * Turns the name of a scene file into a node tree or a timeline. Both loaders go through read(),
 * which resolves the name to a full path and keeps parsed data in a cache under that path. For a
 * tree, the picture names are gathered and preloaded when there is a texture cache, then build()
 * makes the nodes recursively. The names of the files being included travel down both walks as a
 * stack, which is what ends a cycle of includes. Errors travel up as text, and the loader at the
 * top logs them.
 */
#include "engine/timeline/scene_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/sprite.hpp"

namespace eng {
namespace {

// The size particle files are held to; our largest scene file is a few tens of kilobytes.
constexpr std::uintmax_t kLargestSceneFile = 16u << 20;

// Sets only what the file states, so anything left out keeps the value the node already has. z is
// not among these: it takes effect when the parent adds the child.
void applyCommon(Node& node, const NodeData& s) {
  if (!s.name.empty()) node.setName(s.name);
  if (s.tag) node.setTag(*s.tag);
  if (s.anchor) node.setAnchorPoint(*s.anchor);
  if (s.size) node.setContentSize(*s.size);
  if (s.position) node.setPosition(*s.position);
  if (s.scale) node.setScale(s.scale->x, s.scale->y);
  if (s.rotation) node.setRotation(*s.rotation);
  if (s.opacity) node.setOpacity(*s.opacity);
  if (s.color) node.setColor(*s.color);
  if (s.visible) node.setVisible(*s.visible);
  if (s.globalZ) node.setGlobalZOrder(*s.globalZ);
}

}  // namespace

std::shared_ptr<const SceneData> SceneFiles::read(std::string_view file, std::string* error) {
  const std::string path = files_.fullPathFor(file);
  if (path.empty()) {
    if (error) *error = "scene " + std::string(file) + ": not found";
    return nullptr;
  }
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  // Sized before it is read: padding of hundreds of megabytes would stall the screen for
  // seconds and hold memory many times its size while it parses.
  std::error_code ec;
  // If the size cannot be had, the check is skipped and the read below decides. A file of exactly
  // 16 << 20 bytes still passes.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kLargestSceneFile) {
    if (error)
      *error = "scene " + std::string(file) + ": " + std::to_string(size) +
               " bytes, more than the 16 MB a scene file may have";
    return nullptr;
  }
  const auto bytes = FileUtils::readFile(path);
  if (!bytes) {
    if (error) *error = "scene " + std::string(file) + ": cannot be read";
    return nullptr;
  }
  auto data = parseSceneData(*bytes, file, error);
  // Only a successful parse is kept, so a file that failed is read again at the next request.
  if (data) cache_.emplace(path, data);
  return data;
}

Ref<Node> SceneFiles::build(const NodeData& s, const SceneData& scene,
                            std::vector<std::string>& including, std::string* error) {
  Ref<Node> node;
  switch (s.kind) {
    case NodeData::Kind::Node:
      node = Node::create();
      break;
    case NodeData::Kind::Sprite: {
      auto sprite = Sprite::create(s.picture);
      sprite->setBlendMode(s.blend);
      sprite->setFlippedX(s.flipX);
      node = sprite;
      break;
    }
    case NodeData::Kind::Particles: {
      auto particles = ParticleSystem::create(s.file);
      if (!s.active) particles->stopSystem();
      node = particles;
      break;
    }
    case NodeData::Kind::Include: {
      const std::string where = "scene " + scene.file + ": " + s.jsonPath + ".file: ";
      // Names are compared as spelled, not as resolved paths. If a includes b and b includes a,
      // the stack holds a, b when the second a is met, and the build fails here.
      if (std::find(including.begin(), including.end(), s.file) != including.end()) {
        if (error) *error = where + "\"" + s.file + "\" includes itself";
        return nullptr;
      }
      std::string why;
      auto included = read(s.file, &why);
      if (!included) {
        if (error) *error = where + "cannot include \"" + s.file + "\" (" + why + ")";
        return nullptr;
      }
      including.push_back(s.file);
      node = build(included->root, *included, including, error);
      // Popped before the null check, so the stack is balanced on failure too, and siblings may
      // include the same file.
      including.pop_back();
      if (!node) return nullptr;
      break;
    }
  }
  // For an include this runs on the included root, after that file's own values: a position given
  // here replaces the root's, while a scale given only there stays. The children below join those
  // the root already has.
  applyCommon(*node, s);
  for (const auto& child : s.children) {
    Ref<Node> c = build(child, scene, including, error);
    if (!c) return nullptr;
    node->addChild(c, child.z.value_or(0));
  }
  return node;
}

void SceneFiles::collectPictures(const NodeData& s, std::vector<std::string>& including,
                                 std::vector<std::string>& pictures) {
  if (s.kind == NodeData::Kind::Sprite) pictures.push_back(s.picture);
  if (s.kind == NodeData::Kind::Include &&
      std::find(including.begin(), including.end(), s.file) == including.end()) {
    // A file that cannot be included is reported by the build that follows.
    if (auto included = read(s.file, nullptr)) {
      // A file included twice side by side is walked twice, so a picture can be listed more than
      // once.
      including.push_back(s.file);
      collectPictures(included->root, including, pictures);
      including.pop_back();
    }
  }
  for (const auto& child : s.children) collectPictures(child, including, pictures);
}

Ref<Node> SceneFiles::loadTree(std::string_view file) {
  std::string error;
  auto data = read(file, &error);
  Ref<Node> root;
  if (data) {
    // Starts with the file itself, so that including itself directly is caught at the first level.
    // Both walks can share the stack because collectPictures leaves it as it found it.
    std::vector<std::string> including{std::string(file)};
    if (pictures_) {
      std::vector<std::string> pictures;
      collectPictures(data->root, including, pictures);
      pictures_->preload(pictures);
    }
    root = build(data->root, *data, including, &error);
  }
  if (!root) log("%s", error.c_str());
  return root;
}

Ref<Timeline> SceneFiles::loadTimeline(std::string_view file) {
  std::string error;
  auto data = read(file, &error);
  if (!data) {
    log("%s", error.c_str());
    return nullptr;
  }
  return Timeline::create(std::move(data));
}

}  // namespace eng
