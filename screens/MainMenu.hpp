// The animated title screen: two girls and two birds, the title and three buttons (play, more
// apps, rate); the background music, the sound button, a heart trail under the finger, and the
// overlay with the exit confirmation.
#pragma once

#include "ads/mainAd.hpp"
#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/timeline/timeline.hpp"

class MainMenu : public loadAd {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<MainMenu>(); }
  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;

  bool onTouchBegan(eng::Touch& touch);
  void onTouchMoved(eng::Touch& touch);
  void onTouchEnded(eng::Touch& touch);
  void onTouchCancelled(eng::Touch& touch);

  mainAd* overlay() const { return overlay_; }

 private:
  struct Part {
    const char* name;
    const char* timelineFile;
    eng::Node* node = nullptr;
    eng::Ref<eng::Timeline> timeline{};
  };
  enum { Girl1, Girl2, Bird1, Bird2, Play, MoreApps, Rate, Title, PartCount };
  void play(int part, const char* animation, bool loop);

  Part parts_[PartCount] = {{"Girl1", "Girl1.csb"},       {"Girl2", "Girl2.csb"},
                            {"bird1", "selectionBird0.csb"}, {"bird2", "selectionBird0.csb"},
                            {"play", "play.csb"},          {"moreApps", "moreApps.csb"},
                            {"rate", "rate.csb"},          {"title", "tittle.csb"}};
  eng::Ref<eng::Node> tree_;
  eng::Ref<eng::Timeline> treeTimeline_;
  eng::Ref<eng::ParticleSystem> trail_;
  eng::ParticleSystem* heartEx_ = nullptr;
  eng::ParticleSystem* heartEx1_ = nullptr;
  eng::Ref<mainAd> overlay_;
  bool promotionShowing_ = false;
};
