// Small helpers the screens share for their editor-made scene files.
#pragma once

#include <string>

#include "engine/scene/node.hpp"
#include "engine/timeline/timeline.hpp"

namespace SceneLoading {

// Loads `file` as a timeline, runs it on `node` and shows frame 0 (it stays still until told).
eng::Ref<eng::Timeline> runStill(eng::Node* node, const std::string& file);
// A named child, or null with one log line naming the parent and the child.
eng::Node* child(eng::Node* parent, const std::string& name);
// Whether a touch (view points) falls in `node`'s box, tested in its parent's coordinates.
bool hits(eng::Node* node, eng::Vec2 touch);
// The black band over everything above the design area's top edge: it fills the strip a
// squashed screen frees for the banner.
void addBannerBand(eng::Node* screen);
// Switches the accelerometer on, with a handler that does nothing.
void ignoreAccelerometer(eng::Node* screen);

}  // namespace SceneLoading
