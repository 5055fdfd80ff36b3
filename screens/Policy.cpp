/*
 * Overwrites a fixed set of stored keys while the scene is being built, then waits for the enter
 * transition to end before queueing the change to the splash.
 */
#include "screens/Policy.hpp"

#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"
#include "screens/Splash.hpp"

bool Policy::init() {
  if (!loadAd::init()) return false;
  eng::Engine::current().textures().removeAllTextures();
  keys::write(keys::scaleY, false);
  keys::write(keys::adData, 0);
  keys::write(keys::soundState, true);
  keys::write(keys::effectState, true);
  keys::write(keys::firstStart, true);
  keys::write(keys::touchState, true);
  keys::write(keys::bannerAllowed, false);
  keys::write(keys::useCase, 2);
  keys::write(keys::load, 5);
  keys::write(keys::show, 1);
  return true;
}

void Policy::onEnterTransitionDidFinish() {
  loadAd::onEnterTransitionDidFinish();
  // Queued here and not in init, so the 0.4 s count from the end of the transition.
  runAction(eng::Sequence::create(
      {eng::Wait::create(0.4), eng::Call::create([this] { runScene(&Splash::createScene); })}));
}
