/*
 * Records named lookups in a loaded scene tree so that gaps can be judged together at the end.
 * Lookups pass through find, which lists the path; complete then answers from the list of missing
 * ones. reset comes first, because it clears both lists and sets the root where paths are cut.
 */
#include "levels/SceneNodes.hpp"

#include <algorithm>

#include "engine/base/log.hpp"

void SceneNodes::reset(eng::Node* root) {
  root_ = root;
  needed_.clear();
  missing_.clear();
}

eng::Node* SceneNodes::find(eng::Node* parent, const std::string& name) {
  if (!parent) return nullptr;  // its own absence is reported already
  std::string path = name;
  // Climbs from the parent to just below the root, putting each ancestor's name in front: "item"
  // becomes "btn1/item", then "grid/btn1/item".
  for (eng::Node* n = parent; n && n != root_; n = n->parent()) path = n->name() + "/" + path;
  // A node looked up twice (an item that is also a target) is listed and reported once.
  const bool again = std::find(needed_.begin(), needed_.end(), path) != needed_.end();
  if (!again) needed_.push_back(path);
  eng::Node* found = parent->getChildByName(name);
  if (!found && !again) {
    eng::log("missing node: \"%s\" in \"%s\"", path.c_str(), file_);
    missing_.push_back(path);
  }
  return found;
}

eng::Node* SceneNodes::findPath(eng::Node* from, std::initializer_list<const char*> names) {
  eng::Node* n = from;
  // A null goes into the next round, where find returns at once, so only the first gap is
  // reported.
  for (const char* name : names) n = find(n, name);
  return n;
}

eng::ParticleSystem* SceneNodes::particles(eng::Node* parent, const std::string& name) {
  eng::Node* found = find(parent, name);
  auto* system = dynamic_cast<eng::ParticleSystem*>(found);
  if (found && !system) {
    eng::log("missing node: \"%s\" in \"%s\" is not a particle system", name.c_str(), file_);
    missing_.push_back(name);
  }
  return system;
}

bool SceneNodes::complete() const {
  if (missing_.empty()) return true;
  std::string names;
  for (const std::string& name : missing_) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  eng::log("job: \"%s\" lacks %zu node(s) the job needs (%s); the job does not open", file_, missing_.size(),
           names.c_str());
  return false;
}
