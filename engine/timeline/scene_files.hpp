// Loads scene files by name (through the search paths) as node trees and as timelines. A file
// is read and checked once; every tree and timeline made from it afterwards shares what was read.
// A file that is missing or breaks the format yields nothing, with one log line naming the file
// and the place of the fault. Building a tree decodes all its pictures first, side by side.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/timeline/scene_data.hpp"
#include "engine/timeline/timeline.hpp"

namespace eng {

class FileUtils;
class Node;
class TextureCache;

class SceneFiles {
 public:
  // Without `pictures`, sprites load their pictures one by one as they are made.
  explicit SceneFiles(const FileUtils& files, TextureCache* pictures = nullptr)
      : files_(files), pictures_(pictures) {}

  Ref<Node> loadTree(std::string_view file);
  Ref<Timeline> loadTimeline(std::string_view file);
  // What was read from the file, or null with `error` set (no log line).
  std::shared_ptr<const SceneData> read(std::string_view file, std::string* error);
  void forgetAll() { cache_.clear(); }

 private:
  Ref<Node> build(const NodeData& data, const SceneData& scene, std::vector<std::string>& including,
                  std::string* error);
  // Every sprite's picture in the tree, included files followed (as far as they can be read).
  void collectPictures(const NodeData& data, std::vector<std::string>& including,
                       std::vector<std::string>& pictures);

  const FileUtils& files_;
  TextureCache* pictures_;
  std::unordered_map<std::string, std::shared_ptr<const SceneData>> cache_;
};

}  // namespace eng
