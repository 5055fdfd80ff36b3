/*
 * Formats one node's facts as text lines for the inspector's panel. nodePanelLines takes the box,
 * kind, path and picture from node_facts, while the helpers here shape the numbers, the title and
 * the drawing order. It all is computed anew at each call, including a walk and sort of the whole
 * scene.
 */
#include "host/desktop/node_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/desktop/node_facts.hpp"

namespace desktop {
namespace {

// Two decimals at most, trailing zeros dropped: 0.5, 12, -3.25. A panel is read at a glance.
std::string num(double value) {
  if (!std::isfinite(value)) return "?";
  // Adding 0.0 turns a negative zero into a plain one: -0.001 rounds to -0, which would otherwise
  // print with its sign.
  const double rounded = std::round(value * 100.0) / 100.0 + 0.0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  // Zeros are stripped from the end only as far as the point, so whole digits survive: 100 prints
  // as 100.00, shrinks to "100." and then to "100".
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// A node without a script path still gets a title, which tells whether it has no name at all or
// has one that no path reaches.
std::string title(eng::Node& scene, eng::Node& node) {
  const std::string kind(nodeKind(node));
  if (std::string path = writtenScriptPath(scene, node); !path.empty()) return path + "  " + kind;
  if (node.name().empty()) return "(no name)  " + kind;
  return node.name() + " (no script path)  " + kind;
}

std::string drawingOrder(eng::Node& scene, eng::Node& node) {
  std::string text = "z " + std::to_string(node.localZOrder()) + "  global " + num(node.globalZOrder());
  const std::vector<eng::Node*> drawn = nodesInDrawingOrder(scene);
  const auto at = std::find(drawn.begin(), drawn.end(), &node);
  // Nodes that are hidden, or lie under a hidden one, are absent from the list.
  if (at == drawn.end()) return text + "  not drawn";
  // Counts from one: the first of five nodes reads "drawn 1 of 5", and the highest number is
  // painted last.
  return text + "  drawn " + std::to_string(at - drawn.begin() + 1) + " of " + std::to_string(drawn.size());
}

}  // namespace

std::vector<std::string> nodePanelLines(eng::Node& scene, eng::Node& node) {
  const eng::Rect box = viewBox(node);
  const eng::Size size = node.contentSize();
  return {
      title(scene, node),
      "position " + num(node.position().x) + "," + num(node.position().y) + "  size " +
          num(size.width) + "x" + num(size.height),
      "box " + num(box.origin.x) + "," + num(box.origin.y) + " " + num(box.size.width) + "x" +
          num(box.size.height) + " (view points)",
      "scale " + num(node.scaleX()) + "," + num(node.scaleY()) + "  rotation " + num(node.rotation()),
      "opacity " + std::to_string(node.opacity()) + " (drawn " +
          std::to_string(node.displayedOpacity()) + ")" + (node.isVisibleOnScreen() ? "" : "  hidden"),
      drawingOrder(scene, node),
      "picture " + (pictureName(node).empty() ? std::string("none") : pictureName(node)),
      "actions " + std::to_string(node.numberOfRunningActions()),
  };
}

}  // namespace desktop
