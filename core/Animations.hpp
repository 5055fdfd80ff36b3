// The scene toolkit every screen inherits: the touch gate, the two attention animations and the
// one way of changing scene (a 0.5 s fade).
#pragma once

#include "core/Music.hpp"
#include "core/ScreenFactory.hpp"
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
  // Builds the next screen, then this screen's scene stops listening and a 0.5 s fade through
  // black replaces it. A next screen that cannot be built is logged, and the player stays here
  // with the touch gate open.
  void runScene(SceneFactory next);
  void runWithInterScene(SceneFactory next);
  // This screen's scene hears no more touches or keys (the screen that follows keeps its own).
  void stopListening();

 private:
  Music music_;  // built, then never used: screens sound through their own Music base
};
