// The launch scene: shows nothing; its build puts the per-launch settings back to their starting
// values, and shortly after it is on stage it hands over to the splash.
#pragma once

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"

class Policy : public loadAd {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<Policy>(); }
  bool init() override;
  void onEnterTransitionDidFinish() override;
};
