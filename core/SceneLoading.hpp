// Small helpers the screens share for their editor-made scene files.
#pragma once

#include <string>

#include "engine/platform/engine.hpp"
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

// One finger at a time, swallowed, delivered to the screen's four touch handlers.
template <class Screen>
void listenToTouches(Screen* screen) {
  auto touches = eng::TouchListener::create();
  touches->swallowTouches = true;
  touches->onBegan = [screen](eng::Touch& t) { return screen->onTouchBegan(t); };
  touches->onMoved = [screen](eng::Touch& t) { screen->onTouchMoved(t); };
  touches->onEnded = [screen](eng::Touch& t) { screen->onTouchEnded(t); };
  touches->onCancelled = [screen](eng::Touch& t) { screen->onTouchCancelled(t); };
  eng::Engine::current().events().addListener(touches, screen);
}

}  // namespace SceneLoading
