/*
 * Keeps the touch gate in the settings rather than in a member, so separate screens share one
 * flag. A scene change builds the next screen first and silences the current one only once that
 * worked. The attention animations repeat without end on the node they are given.
 */
#include "core/Animations.hpp"

#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"

Animations::Animations() { enableSceneTouch(); }

void Animations::enableSceneTouch() { keys::write(keys::touchState, true); }
void Animations::disableSceneTouch() { keys::write(keys::touchState, false); }
bool Animations::isSceneTouchEnable() { return keys::read(keys::touchState); }

void Animations::scaleUpDown(eng::Node* node, float t, float s1, float s2) {
  if (!node) return;
  // ScaleTo sets absolute scales, so repeats do not drift. With t = 0.5 a cycle lasts 2 s, and the
  // easing bends the waits too because it wraps the whole sequence.
  auto cycle = eng::Sequence::create({eng::Wait::create(t), eng::ScaleTo::create(t, s1),
                                      eng::Wait::create(t), eng::ScaleTo::create(t, s2)});
  node->runAction(eng::RepeatForever::create(eng::Eased::create(eng::Easing::BounceInOut, cycle)));
}

void Animations::shakeNode(eng::Node* node, float dx, float dy, float t) {
  if (!node) return;
  node->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::MoveBy::create(t, {dx, dy}), eng::MoveBy::create(t, {-dx, -dy})})));
}

void Animations::runScene(SceneFactory next) {
  eng::Ref<eng::Scene> scene = next ? next() : nullptr;
  if (!scene) {
    eng::log("scene change: the next screen could not be built; staying on this one");
    enableSceneTouch();
    return;
  }
  stopListening();
  eng::Engine::current().director().replaceScene(scene, 0.5);
}

void Animations::runWithInterScene(SceneFactory next) { runScene(next); }

void Animations::stopListening() {
  // Listeners are removed from the topmost ancestor down, which also covers siblings of this
  // layer.
  eng::Node* top = this;
  while (top->parent()) top = top->parent();
  eng::Engine::current().events().removeListenersInTree(top);
}
