// The job chooser: a button for each job of the jobs table (levels/Jobs.hpp) over an animated
// scene (a girl, birds, the title), and a home button back to the main menu. Every visit asks the
// host for an interstitial.
#pragma once

#include <vector>

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/timeline/timeline.hpp"

class GamePlaySceneLevelSelection : public loadAd {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlaySceneLevelSelection>(); }
  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  bool onTouchBegan(eng::Touch& touch);

 private:
  eng::Ref<eng::Node> tree_;
  eng::Ref<eng::Timeline> treeTimeline_, birdsTimeline_, girlTimeline_, titleTimeline_;
  eng::Node* birds_ = nullptr;
  eng::Node* girl_ = nullptr;
  eng::Node* title_ = nullptr;
  std::vector<eng::Node*> buttons_;  // one a job, in the jobs table's order
  eng::Ref<eng::Sprite> home_;
  eng::Ref<eng::ParticleSystem> touchBurst_, choiceBurst_;
};
