// What the inspector and the scene dump tell of a node on screen: what kind of engine node it
// is, its box in view points, and where it comes in the order a frame draws the scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node.hpp"

namespace desktop {

// "scene", "layer", "menu", "menu item", "particles", "sprite", else "node": the engine type
// the node is (a screen is a layer, a button of a scene file a sprite or a plain node).
std::string_view nodeKind(const eng::Node& node);

// The point a script writes for the node, "@a/b" (touch_naming.hpp: scriptPath); "" when no
// path of names reaches it.
std::string writtenScriptPath(eng::Node& scene, eng::Node& node);

// The name of the picture the node shows: a sprite's, or the one a particle system's particles
// are made of; "" for other nodes.
std::string pictureName(const eng::Node& node);

// The axis-aligned box of the node's content rectangle in view points (the scene's world
// space: the design area of the whole screen, origin bottom-left), through every transform
// above it. Its centre is where a script's `@name` taps.
eng::Rect viewBox(const eng::Node& node);

// The tree's nodes in the order a frame draws them: depth-first in drawing order
// (Node::visitInDrawOrder), then stably by global drawing order, as the renderer sorts what
// it collects. Hidden nodes and everything under them are left out: they are not drawn.
std::vector<eng::Node*> nodesInDrawingOrder(eng::Node& root);

// The node drawn last among those showing (not faded out to nothing) whose view box, of some
// area, holds the point; null when there is none.
eng::Node* topmostNodeAt(eng::Node& root, eng::Vec2 point);

}  // namespace desktop
