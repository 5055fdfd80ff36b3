/*
 * Builds the promotion panel and, when the exit image is not downloaded, the exit confirmation,
 * each from its own scene file with its own timeline. init closes the touch gate, and a timer or
 * loadDefault2 opens it again. Once loadDefault2 has installed the key listener, the back key
 * toggles on exitOpen_: opening disables the menu and scene touches, and closeConfirmation gives
 * both back after a short delay. The nodes looked up by name are plain pointers into the trees
 * that panel_ and dialog_ hold, so they must not outlive those.
 */
#include "ads/mainAd.hpp"

#include <new>

#include "core/SceneLoading.hpp"
#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"

using SceneLoading::child;

eng::Ref<mainAd> mainAd::createmainAd(eng::Menu* menu, eng::Layer* layer) {
  eng::Ref<mainAd> overlay(new (std::nothrow) mainAd());
  // A failed allocation and a failed init both come back as null, so the caller has to check the
  // result.
  if (!overlay || !overlay->init(menu, layer)) return nullptr;
  return overlay;
}

bool mainAd::init(eng::Menu* menu, eng::Layer* layer) {
  if (!loadAd::init()) return false;
  menu_ = menu;
  layer_ = layer;
  const bool exitImage = keys::read(keys::downloadExitImageComplete);
  const bool adImage = keys::read(keys::downloadAdImageComplete);
  const bool thumbImage = keys::read(keys::downloadThumbImageComplete);

  auto touches = eng::TouchListener::create();
  touches->swallowTouches = true;
  touches->onBegan = [this](eng::Touch& t) { return onTouchBegan(t); };
  eng::Engine& engine = eng::Engine::current();
  engine.events().addListener(touches, this);

  keys::write(keys::isAdShowing, false);

  panel_ = addPanel("mainAd.csb", panelTimeline_);
  // A panel that does not load is not fatal: init goes on, the pointers stay null, and onBackKey
  // checks privacyBtn_ and panelTimeline_ before using them.
  if (panel_) {
    ad_ = child(panel_, "ad");
    adCross_ = child(ad_, "cross");
    newImg_ = child(panel_, "newImg");
    newAppImages_ = child(newImg_, "newAppImages");
    privacyBtn_ = child(panel_, "privacyBtn");
    modal_ = child(panel_, "modal");
    modalCross_ = child(modal_, "cross");
    link_ = child(modal_, "link");
    btnOk_ = child(modal_, "btnOk");
    if (link_) link_->setPosition(link_->position() + eng::Vec2{6, 0});
    if (!adImage && ad_) {
      ad_->setVisible(false);
      ad_->setOpacity(0);
    }
    if (!thumbImage && newImg_) {
      newImg_->setVisible(false);
      newImg_->setOpacity(0);
    }
  }

  touchBlocked_ = true;
  disableSceneTouch();
  runAction(eng::Sequence::create({eng::Wait::create(4.0), eng::Call::create([this] {
                                     touchBlocked_ = false;
                                     enableSceneTouch();
                                   })}));
  // loadDefault2 also lifts the touch block at once, so the four-second wait above has its full
  // effect only when the exit image is there.
  if (!exitImage) loadDefault2();
  return true;
}

eng::Ref<eng::Node> mainAd::addPanel(const char* file, eng::Ref<eng::Timeline>& timeline) {
  // Centred, above the menu whatever its own drawing order, still until told to play.
  eng::Ref<eng::Node> panel = eng::Engine::current().scenes().loadTree(file);
  if (!panel) return nullptr;
  panel->setPosition(480, 320);
  panel->setAnchorPoint({0.5f, 0.5f});
  panel->setGlobalZOrder(20);
  addChild(panel, 0);
  timeline = SceneLoading::runStill(panel, file);
  return panel;
}

void mainAd::loadDefault2() {
  enableSceneTouch();
  exitOpen_ = false;
  touchBlocked_ = false;
  eng::Engine& engine = eng::Engine::current();
  keys_ = eng::KeyboardListener::create();
  keys_->onKeyReleased = [this](eng::KeyCode key) {
    if (key == eng::KeyCode::Back || key == eng::KeyCode::Backspace) onBackKey();
  };
  engine.events().addListener(keys_, 3, this);

  dialog_ = addPanel("exitMenu.csb", dialogTimeline_);
  if (!dialog_) return;
  text_ = child(dialog_, "text");
  yes_ = child(text_, "yes");
  no_ = child(text_, "no");
}

void mainAd::onBackKey() {
  if (!exitOpen_) {
    if (dialogTimeline_) dialogTimeline_->play("exitIn", false);
    exitOpen_ = true;
    if (privacyBtn_) privacyBtn_->setVisible(false);
    if (panelTimeline_) panelTimeline_->play("policyOutGoing", false);
    disableSceneTouch();
    if (menu_) menu_->setEnabled(false);
  } else {
    closeConfirmation();
  }
}

void mainAd::closeConfirmation() {
  exitOpen_ = false;
  // exitOpen_ is cleared at once, but touches and the menu wait half a second while the closing
  // animation, started below, is already playing.
  runAction(eng::Sequence::create({eng::Wait::create(0.5), eng::Call::create([this] {
                                     enableSceneTouch();
                                     if (menu_) menu_->setEnabled(true);
                                   })}));
  if (dialogTimeline_) dialogTimeline_->play("exitOut", false);
}

bool mainAd::onTouchBegan(eng::Touch& touch) {
  // text_ is null until loadDefault2 has built the box, so until then there is nothing to hit.
  if (touchBlocked_ || !text_) return false;
  // Into the box's own coordinates: the buttons are its children.
  const eng::Vec2 p = text_->convertToNodeSpace(touch.location);
  if (no_ && no_->boundingBox().containsPoint(p)) closeConfirmation();
  if (yes_ && yes_->boundingBox().containsPoint(p)) eng::Engine::current().director().end();
  return false;
}
