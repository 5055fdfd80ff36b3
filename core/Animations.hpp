// The scene toolkit every screen inherits: the touch gate, the two attention animations and the
// one way of changing scene (a 0.5 s fade).
#pragma once

#include "core/Music.hpp"
#include "core/loadBanner.hpp"
#include "engine/scene/layer.hpp"

class Animations : public loadBanner {
 public:
  // Builds the banner link, then its own sound holder, then opens the touch gate.
  Animations();
  ~Animations() override = default;

  void enableSceneTouch();
  void disableSceneTouch();
  bool isSceneTouchEnable();

  // Pulse: wait t, scale to s1, wait t, scale to s2, the whole cycle bounce-eased, for ever.
  void scaleUpDown(eng::Node* node, float t, float s1, float s2);
  // Shake: move by (dx, dy) and back over t each, for ever.
  void shakeNode(eng::Node* node, float dx, float dy, float t);
  // Replaces the running scene with a 0.5 s fade through black.
  void runScene(const eng::Ref<eng::Scene>& scene);
  void runWithInterScene(const eng::Ref<eng::Scene>& scene);

 private:
  Music music_;  // built, then never used: screens sound through their own Music base
};
