/*
 * Helpers that prepare a screen's scene: starting a timeline, finding children, testing touches,
 * and attaching a cover sprite and an idle listener.
 */
#include "core/SceneLoading.hpp"

#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"
#include "engine/scene/sprite.hpp"

namespace SceneLoading {

eng::Ref<eng::Timeline> runStill(eng::Node* node, const std::string& file) {
  auto timeline = eng::Engine::current().scenes().loadTimeline(file);
  // With a null node the loaded timeline is still returned, only not run; a failed load returns
  // null.
  if (!timeline || !node) return timeline;
  node->runAction(timeline);
  timeline->gotoFrameAndPause(0);
  return timeline;
}

eng::Node* child(eng::Node* parent, const std::string& name) {
  eng::Node* found = parent ? parent->getChildByName(name) : nullptr;
  if (!found)
    eng::log("missing node: \"%s\" under \"%s\"", name.c_str(), parent ? parent->name().c_str() : "(none)");
  return found;
}

bool hits(eng::Node* node, eng::Vec2 touch) {
  // A node without a parent has no space to convert the touch into, so it is never hit.
  if (!node || !node->parent()) return false;
  return node->boundingBox().containsPoint(node->parent()->convertToNodeSpace(touch));
}

void addBannerBand(eng::Node* screen) {
  auto black = eng::Sprite::create("black.png");
  // Anchoring at the bottom-left corner makes y = 640 the band's lower edge, so scaling extends it
  // upwards.
  black->setAnchorPoint({0, 0});
  black->setScale(9.8f, 10.f);
  black->setPosition(0, 640);
  screen->addChild(black, 20);
}

void ignoreAccelerometer(eng::Node* screen) {
  eng::Engine& engine = eng::Engine::current();
  engine.setAccelerometerEnabled(true);
  engine.events().addListener(eng::AccelerationListener::create([](const eng::Acceleration&) {}), screen);
}

}  // namespace SceneLoading
