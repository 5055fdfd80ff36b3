// The splash: resets the promotion keys, shows the animated loading screen for about four and a
// half seconds, then fades to the main menu. It reacts to no touch.
#pragma once

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/timeline/timeline.hpp"

class Splash : public loadAd {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<Splash>(); }
  bool init() override;

 private:
  void showLoadingScreen();

  eng::Ref<eng::Node> loading_;
  eng::Ref<eng::Timeline> loadingTimeline_;
  eng::Ref<eng::ParticleSystem> title_;
};
