/*
 * Runs the menu from loading to the player's choice. init loads the tree and fills parts_, the
 * table of nodes and timelines that the sequences and hit tests index; onEnter attaches the nodes,
 * sets the ad flags and adds the overlay; the entry animations wait for the end of the transition.
 * An accepted touch moves the heart trail. Play leads to the level selection after a short delay,
 * while the other two buttons open an address and leave the menu running.
 */
#include "screens/MainMenu.hpp"

#include "core/HostBridge.hpp"
#include "core/SceneLoading.hpp"
#include "core/SettingsKeys.hpp"
#include "core/StoreAddresses.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"

using eng::Call;
using eng::Sequence;
using eng::Wait;

namespace {
// Null when the child is absent or is another kind of node, so callers test the result before use.
eng::ParticleSystem* particlesUnder(eng::Node* parent, const char* name) {
  return dynamic_cast<eng::ParticleSystem*>(SceneLoading::child(parent, name));
}
}  // namespace

bool MainMenu::init() {
  if (!loadAd::init()) return false;
  eng::Engine& engine = eng::Engine::current();
  engine.textures().removeAllTextures();
  keys::write(keys::bannerAllowed, true);
  setSceneScale(this);

  SceneLoading::ignoreAccelerometer(this);
  SceneLoading::listenToTouches(this);

  trail_ = eng::ParticleSystem::create("particles/playHeart.plist");

  tree_ = engine.scenes().loadTree("MainScene.csb");
  if (!tree_) return true;  // the asset's fault; the screen stays empty
  tree_->setPosition(0, 0);
  treeTimeline_ = SceneLoading::runStill(tree_, "MainScene.csb");

  for (int i = 0; i < PartCount; ++i) {
    Part& part = parts_[i];
    if (i == Play) playbackGroundMusic("bg.mp3");  // between the birds and the buttons
    part.node = SceneLoading::child(tree_, part.name);
    part.timeline = SceneLoading::runStill(part.node, part.timelineFile);
    // The birds loop from loading on; the other parts get their animations in
    // onEnterTransitionDidFinish.
    if (i == Bird1 || i == Bird2) play(i, "BirdAni", true);
  }
  heartEx_ = particlesUnder(parts_[Play].node, "heartEx");
  heartEx1_ = particlesUnder(parts_[Play].node, "heartEx1");
  if (heartEx_) heartEx_->stopSystem();
  if (heartEx1_) heartEx1_->stopSystem();
  return true;
}

void MainMenu::play(int part, const char* animation, bool loop) {
  if (parts_[part].timeline) parts_[part].timeline->play(animation, loop);
}

void MainMenu::onEnter() {
  addSoundButton(700, 70, this);
  trail_->setPosition(320, 480);
  addChild(trail_, 6);
  trail_->stopSystem();
  if (tree_) addChild(tree_, 0);
  SceneLoading::addBannerBand(this);
  keys::write(keys::bannerAllowed, true);
  overlay_ = mainAd::createmainAd(nullptr, this);
  // onTouchBegan refuses touches while this flag is set, so a true value left from before would
  // leave the menu dead.
  keys::write(keys::isAdShowing, false);
  keys::write(keys::isOnMain, true);
  HostBridge::sendMessage("hideAd");
  setScaleY(1.0f);
  if (overlay_) addChild(overlay_, 30);
  setSceneScale(this);
  loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  // Times add up from the end of the transition: entries at 0.2 s, the first loops at 2.2, the
  // welcome at 3.6, Play and Rate looping at 5.0 and MoreApps at 6.4.
  runAction(Sequence::create(
      {Wait::create(0.2), Call::create([this] {
         play(Play, "playIn", false);
         play(MoreApps, "moreAppsIn", false);
         play(Title, "titleIn", false);
       }),
       Wait::create(2.0), Call::create([this] {
         if (treeTimeline_) treeTimeline_->play("bird", true);
         play(Rate, "rateIn", false);
         play(Title, "title", true);
         play(Title, "bird", true);
       }),
       Wait::create(1.4), Call::create([this] { playEffect("sounds/welcome.mp3", false); }),
       Wait::create(1.4), Call::create([this] {
         play(Play, "play", true);
         play(Rate, "rate", true);
       }),
       Wait::create(1.4), Call::create([this] { play(MoreApps, "moreApps", true); })}));
  // Both girls share one cycle of 14.6 s: "write" at 0.5, "Breathing" at 7.1, "talk" at 10.1, then
  // "write" again at 15.1.
  runAction(eng::RepeatForever::create(Sequence::create(
      {Wait::create(0.5), Call::create([this] {
         play(Girl1, "write", false);
         play(Girl2, "write", false);
       }),
       Wait::create(6.6), Call::create([this] {
         play(Girl1, "Breathing", false);
         play(Girl2, "Breathing", false);
       }),
       Wait::create(3.0), Call::create([this] {
         play(Girl1, "talk", false);
         play(Girl2, "talk", false);
       }),
       Wait::create(4.5)})));
}

bool MainMenu::onTouchBegan(eng::Touch& touch) {
  promotionShowing_ = keys::read(keys::isAdShowing);
  if (!isSceneTouchEnable() || promotionShowing_) return false;
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  trail_->resetSystem();
  trail_->setPosition(p);

  if (SceneLoading::hits(parts_[Play].node, touch.location)) {
    stopAllEffect();
    // Listener and gate both close before the delayed steps: the hearts burst at 0.1 s and the
    // scene changes at 0.6 s, and a tap in between must not start a second change or open an
    // address.
    stopListening();
    disableSceneTouch();
    playEffect("sounds/selection.mp3", false);
    runAction(Sequence::create({Wait::create(0.1), Call::create([this] {
                                  if (heartEx_) heartEx_->resetSystem();
                                  if (heartEx1_) heartEx1_->resetSystem();
                                }),
                                Wait::create(0.5), Call::create([this] {
                                  runScene(&GamePlaySceneLevelSelection::createScene);
                                })}));
    return true;
  }
  if (SceneLoading::hits(parts_[MoreApps].node, touch.location)) {
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    // The gate and the listener are left alone here, so the menu still answers when the player
    // comes back.
    eng::Engine::current().openUrl(StoreAddresses::moreApps());
  }
  if (SceneLoading::hits(parts_[Rate].node, touch.location)) {
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    eng::Engine::current().openUrl(StoreAddresses::rate());
  }
  return true;
}

void MainMenu::onTouchMoved(eng::Touch& touch) { trail_->setPosition(convertToNodeSpace(touch.location)); }
// Pairs with the resetSystem in onTouchBegan, so the trail runs while the finger is down; a
// cancelled touch ends it the same way.
void MainMenu::onTouchEnded(eng::Touch&) { trail_->stopSystem(); }
void MainMenu::onTouchCancelled(eng::Touch&) { trail_->stopSystem(); }
