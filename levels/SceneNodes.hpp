// The nodes a job looks up in its scene file, recorded as it looks them up. A missing one is
// logged once, naming the path and the file, and the job then refuses to open, so its step code
// never meets a null node. Under a missing parent nothing more is reported.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/particles/particle_system.hpp"
#include "engine/scene/node.hpp"

class SceneNodes {
 public:
  explicit SceneNodes(const char* sceneFile) : file_(sceneFile) {}

  // Paths are given from `root` ("grid/btn1"); lookups start over.
  void reset(eng::Node* root);
  // A named child of `parent` (the root when null is not meant: pass root()).
  eng::Node* find(eng::Node* parent, const std::string& name);
  // The node reached by looking up each name below the one before.
  eng::Node* findPath(eng::Node* from, std::initializer_list<const char*> names);
  // The same for a particle system (a node of another kind counts as missing).
  eng::ParticleSystem* particles(eng::Node* parent, const std::string& name);

  eng::Node* root() const { return root_; }
  const char* file() const { return file_; }
  // Every node looked up, as paths under the root, in order, each once.
  const std::vector<std::string>& needed() const { return needed_; }
  const std::vector<std::string>& missing() const { return missing_; }
  // Logs the summary line and returns false when anything was missing.
  bool complete() const;

 private:
  const char* file_;
  eng::Node* root_ = nullptr;
  std::vector<std::string> needed_, missing_;
};
