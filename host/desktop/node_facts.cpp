/*
 * Tells facts about nodes by reading the live tree, and keeps nothing between calls.
 * nodesInDrawingOrder lists what is drawn, and topmostNodeAt searches that list from its end,
 * testing each node's viewBox. The returned node pointers point into the caller's tree, so they
 * are good only while those nodes live.
 */
#include "host/desktop/node_facts.hpp"

#include <algorithm>

#include "engine/particles/particle_system.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"
#include "host/desktop/touch_naming.hpp"

namespace desktop {

// The first cast that succeeds names the node, so a type that derives from another in this list
// must be tested before it.
std::string_view nodeKind(const eng::Node& node) {
  const eng::Node* n = &node;
  if (dynamic_cast<const eng::Scene*>(n)) return "scene";
  if (dynamic_cast<const eng::Layer*>(n)) return "layer";
  if (dynamic_cast<const eng::Menu*>(n)) return "menu";
  if (dynamic_cast<const eng::MenuItem*>(n)) return "menu item";
  if (dynamic_cast<const eng::ParticleSystem*>(n)) return "particles";
  if (dynamic_cast<const eng::Sprite*>(n)) return "sprite";
  return "node";
}

std::string writtenScriptPath(eng::Node& scene, eng::Node& node) {
  const auto path = scriptPath(scene, node);
  if (!path) return {};
  std::string text = "@";
  // The slash goes before each name but the first: the names a and b give "@a/b".
  for (std::size_t i = 0; i < path->size(); ++i) text += (i ? "/" : "") + (*path)[i];
  return text;
}

std::string pictureName(const eng::Node& node) {
  const eng::Texture* texture = nullptr;
  if (const auto* sprite = dynamic_cast<const eng::Sprite*>(&node)) texture = sprite->texture();
  if (const auto* particles = dynamic_cast<const eng::ParticleSystem*>(&node))
    texture = particles->texture();
  return texture ? texture->name() : std::string();
}

eng::Rect viewBox(const eng::Node& node) {
  const eng::Size size = node.contentSize();
  return node.nodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

std::vector<eng::Node*> nodesInDrawingOrder(eng::Node& root) {
  std::vector<eng::Node*> drawn;
  root.visitInDrawOrder([&](eng::Node& n) {
    if (n.isVisibleOnScreen()) drawn.push_back(&n);
  });
  // The sort must be stable: nodes with equal global order keep their depth-first order. For a, b,
  // c with global orders 0, 1, 0 the result is a, c, b.
  std::stable_sort(drawn.begin(), drawn.end(), [](const eng::Node* a, const eng::Node* b) {
    return a->effectiveGlobalZOrder() < b->effectiveGlobalZOrder();
  });
  return drawn;
}

eng::Node* topmostNodeAt(eng::Node& root, eng::Vec2 point) {
  const std::vector<eng::Node*> drawn = nodesInDrawingOrder(root);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    eng::Node& n = **it;
    // A fully faded node does not block the search; the node beneath it can still be found.
    if (n.displayedOpacity() == 0) continue;
    const eng::Rect box = viewBox(n);
    if (box.size.width > 0 && box.size.height > 0 && box.containsPoint(point)) return &n;
  }
  return nullptr;
}

}  // namespace desktop
