#include "host/desktop/touch_naming.hpp"

#include <deque>

#include "engine/scene/sprite.hpp"
#include "host/desktop/node_locator.hpp"

namespace desktop {
namespace {

// A name the script format can carry in one word of a point: no separators, no comment.
bool writableName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (c == '/' || c == ',' || c == '#' || static_cast<unsigned char>(c) <= ' ' || c == '\x7f')
      return false;
  return true;
}

// Hidden, or faded out to nothing (a dimming layer waiting to fade in): not what the finger is on.
bool showing(const eng::Node& node) {
  return node.isVisibleOnScreen() && node.displayedOpacity() > 0;
}

bool contentBoxHolds(const eng::Node& node, eng::Vec2 point) {
  const eng::Size size = node.contentSize();
  if (!(size.width > 0 && size.height > 0)) return false;
  const eng::AffineTransform toWorld = node.nodeToWorldTransform();
  if (toWorld.determinant() == 0.f) return false;  // scaled away: nothing on screen
  const eng::Vec2 local = toWorld.inverse().apply(point);
  return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

// Every box test the game could make of every node, in drawing order: two points with the
// same answers are the same touch to it.
std::vector<bool> boxesHolding(eng::Node& scene, eng::Vec2 point) {
  std::vector<bool> answers;
  scene.visitInDrawOrder([&](eng::Node& n) {
    answers.push_back(contentBoxHolds(n, point));
    const eng::Rect box = n.boundingBox();
    answers.push_back(box.containsPoint(point));
    for (const eng::Node* a = n.parent(); a; a = a->parent())
      answers.push_back(box.containsPoint(a->convertToNodeSpace(point)));
  });
  return answers;
}

}  // namespace

// The names from the scene down to `target`, fewest first: each step must be the first node
// of its name (in drawing order) below the step before, as findNode walks.
std::optional<std::vector<std::string>> scriptPath(eng::Node& scene, eng::Node& target) {
  if (!writableName(target.name())) return std::nullopt;
  std::vector<eng::Node*> chain;  // named ancestors, outermost first, then the target
  for (eng::Node* n = target.parent(); n && n != &scene; n = n->parent())
    if (writableName(n->name())) chain.insert(chain.begin(), n);
  chain.push_back(&target);
  const int last = static_cast<int>(chain.size()) - 1;
  // Breadth first over "where the lookup stands": -1 is the scene, i is chain[i].
  std::vector<int> cameFrom(chain.size(), -2);
  std::deque<int> queue{-1};
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    eng::Node& from = at < 0 ? scene : *chain[at];
    for (int next = at + 1; next <= last; ++next) {
      if (cameFrom[next] != -2) continue;
      if (findNode(from, {chain[next]->name()}) != chain[next]) continue;
      cameFrom[next] = at;
      if (next == last) {
        std::vector<std::string> path;
        for (int i = last; i >= 0; i = cameFrom[i]) path.insert(path.begin(), chain[i]->name());
        return path;
      }
      queue.push_back(next);
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> touchedNodePath(eng::Node& scene, eng::Vec2 point) {
  // Topmost first (drawing order reversed), pictures before the nodes that only hold them.
  std::vector<eng::Node*> pictures, holders;
  scene.visitInDrawOrder([&](eng::Node& n) {
    if (&n == &scene || !writableName(n.name()) || !showing(n) || !contentBoxHolds(n, point))
      return;
    std::vector<eng::Node*>& kind = dynamic_cast<eng::Sprite*>(&n) ? pictures : holders;
    kind.insert(kind.begin(), &n);
  });
  pictures.insert(pictures.end(), holders.begin(), holders.end());
  if (pictures.empty()) return std::nullopt;
  const std::vector<bool> touched = boxesHolding(scene, point);
  for (eng::Node* node : pictures) {
    const eng::Vec2 centre = screenCentre(*node);
    if (centre != point && boxesHolding(scene, centre) != touched) continue;
    if (auto path = scriptPath(scene, *node)) return path;
  }
  return std::nullopt;
}

}  // namespace desktop
