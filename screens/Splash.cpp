/*
 * Resets the stored promotion keys and builds the loading tree in init, then leaves the rest to
 * one action sequence. The animation starts 1 s after the scene is on stage, and 3.5333 s later
 * the main menu is asked for. Touch is off from the build until just before that change.
 */
#include "screens/Splash.hpp"

#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"
#include "screens/MainMenu.hpp"

bool Splash::init() {
  if (!loadAd::init()) return false;
  eng::Engine::current().textures().removeAllTextures();
  for (const keys::StringKey* key : {&keys::rulesMetaResponce, &keys::rulesExitMetaResponce, &keys::exitImagePath,
                                     &keys::adImagePath, &keys::newImagePath})
    keys::write(*key, "NULL");
  keys::write(keys::laodingImages, true);
  keys::write(keys::downloadAdImageComplete, false);
  keys::write(keys::downloadExitImageComplete, false);
  keys::write(keys::downloadThumbImageComplete, false);
  keys::write(keys::soundState, true);
  keys::write(keys::effectState, true);
  showLoadingScreen();
  return true;
}

void Splash::showLoadingScreen() {
  disableSceneTouch();
  setSceneScale(this);
  eng::Engine& engine = eng::Engine::current();
  loading_ = engine.scenes().loadTree("loadingSc.csb");
  loadingTimeline_ = engine.scenes().loadTimeline("loadingSc.csb");
  // Without a loaded tree there is no picture and no title, but the sequence below still runs, so
  // the menu is reached either way.
  if (loading_) {
    if (loadingTimeline_) loading_->runAction(loadingTimeline_);
    addChild(loading_, 20);
    title_ = eng::ParticleSystem::create("Adloading/title.plist");
    title_->setPosition(480, 426);
    loading_->addChild(title_, 2);
    title_->resetSystem();
  }
  // Counted from the moment the scene enters the stage: actions wait until then.
  runAction(eng::Sequence::create(
      {eng::Wait::create(1.0), eng::Call::create([this] {
         if (loadingTimeline_) loadingTimeline_->play("loadAni", true);
       }),
       eng::Wait::create(3.5333), eng::Call::create([this] {
         // Ends the endless loop on frame 0 before the scenes change.
         if (loadingTimeline_) loadingTimeline_->gotoFrameAndPause(0);
         enableSceneTouch();
         runScene(&MainMenu::createScene);
       })}));
}
