// Finds the nodes scripts name with @name or @a/b/c, and where they are on screen.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.hpp"

namespace desktop {

// The first descendant of `root` named path[0] (depth-first in drawing order), then the first
// of its descendants named path[1], and so on; null when a step finds nothing.
eng::Node* findNode(eng::Node& root, const std::vector<std::string>& path);

// The centre of the node's content rectangle in view points.
eng::Vec2 screenCentre(const eng::Node& node);

// The screen's class name: the dynamic type of the scene's first child (the scene's own when
// it has none), e.g. "Policy".
std::string screenName(eng::Node& scene);

}  // namespace desktop
