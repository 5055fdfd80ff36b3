// The inspector's description of one node, a line per fact: the path a script names it by and
// its kind, where it is (its position in its parent, its size, its box in view points), its
// scale and rotation, its opacity, its drawing order, its picture and its running actions.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.hpp"

namespace desktop {

// `scene` is the tree the node is in, for its path and its place in the drawing order.
std::vector<std::string> nodePanelLines(eng::Node& scene, eng::Node& node);

}  // namespace desktop
