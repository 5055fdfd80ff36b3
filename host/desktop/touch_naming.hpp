// Names what a touch lands on the way a script names points (@name, @a/b), for recordings, and
// only where replaying the name gives the game the same touch. A named point replays at the
// node's centre, not where the finger was; the game decides what a touch hit by which boxes of
// its nodes hold the point, so the name is given only when the centre is inside exactly the
// same boxes as the touch: every node's content box, and its bounding box taken in view points
// and in the space of each of its ancestors (the game compares a node's bounding box with the
// touch converted into its screen's space as well as into the parent's).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"

namespace desktop {

// The node is the topmost picture (sprite) showing under the point that qualifies, else the
// topmost other node showing there; it must have a name a script can write and its content
// box must hold the point. The path is the shortest one the script player's lookup (findNode)
// resolves to it: its name alone, else with names of its ancestors in front. Nothing when no
// node qualifies.
std::optional<std::vector<std::string>> touchedNodePath(eng::Node& scene, eng::Vec2 point);

// The shortest path of names that the script player's lookup (findNode) resolves from `scene`
// to `node`: its name alone, else with names of its ancestors in front. Nothing when the
// node's name is not one a script can write, or no path of names reaches it (an earlier
// namesake that no named ancestor tells apart).
std::optional<std::vector<std::string>> scriptPath(eng::Node& scene, eng::Node& node);

}  // namespace desktop
