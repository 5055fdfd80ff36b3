// The main menu's overlay: the promotion panel (whose picture slots stay hidden) and the exit
// confirmation that the back key opens and closes; "yes" ends the app. It uses only the touch
// gate of its base chain, and never keeps a touch, so touches go on to the menu.
#pragma once

#include "core/loadAd.hpp"
#include "engine/input/event_listener.hpp"
#include "engine/timeline/timeline.hpp"

class mainAd : public loadAd {
 public:
  static eng::Ref<mainAd> createmainAd(eng::Menu* menu, eng::Layer* layer);
  // The base build step stays callable beside this one.
  using loadAd::init;
  bool init(eng::Menu* menu, eng::Layer* layer);
  // Builds the exit confirmation and installs the back-key listener.
  void loadDefault2();

  bool isExitOpen() const { return exitOpen_; }
  bool isTouchBlocked() const { return touchBlocked_; }

 private:
  eng::Ref<eng::Node> addPanel(const char* file, eng::Ref<eng::Timeline>& timeline);
  void onBackKey();
  void closeConfirmation();
  bool onTouchBegan(eng::Touch& touch);

  eng::Menu* menu_ = nullptr;
  eng::Layer* layer_ = nullptr;  // kept, never used
  bool exitOpen_ = false;
  bool touchBlocked_ = false;
  eng::Ref<eng::Node> panel_, dialog_;
  eng::Ref<eng::Timeline> panelTimeline_, dialogTimeline_;
  eng::Node* ad_ = nullptr;
  eng::Node* adCross_ = nullptr;
  eng::Node* newImg_ = nullptr;
  eng::Node* newAppImages_ = nullptr;
  eng::Node* privacyBtn_ = nullptr;
  eng::Node* modal_ = nullptr;
  eng::Node* modalCross_ = nullptr;
  eng::Node* link_ = nullptr;
  eng::Node* btnOk_ = nullptr;
  eng::Node* text_ = nullptr;
  eng::Node* yes_ = nullptr;
  eng::Node* no_ = nullptr;
  eng::Ref<eng::KeyboardListener> keys_;
};
