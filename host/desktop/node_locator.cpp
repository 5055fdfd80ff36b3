/*
 * Resolves a script's node path by one tree visit per name, and reads a node's screen position and
 * a screen's class name off the live scene.
 */
#include "host/desktop/node_locator.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace desktop {

eng::Node* findNode(eng::Node& root, const std::vector<std::string>& path) {
  eng::Node* at = &root;
  for (const std::string& name : path) {
    eng::Node* found = nullptr;
    at->visitInDrawOrder([&](eng::Node& n) {
      // The visit goes on after a match, so `!found` keeps the first one in drawing order; `at`
      // itself is passed over because only descendants count.
      if (!found && &n != at && n.name() == name) found = &n;
    });
    if (!found) return nullptr;
    at = found;
  }
  return at;
}

eng::Vec2 screenCentre(const eng::Node& node) {
  const eng::Size s = node.contentSize();
  return node.nodeToWorldTransform().apply({s.width * 0.5f, s.height * 0.5f});
}

std::string screenName(eng::Node& scene) {
  eng::Node& screen = scene.children().empty() ? scene : *scene.children().front();
  const char* mangled = typeid(screen).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return name;
}

}  // namespace desktop
