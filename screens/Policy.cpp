#include "screens/Policy.hpp"

#include "core/SettingsKeys.hpp"
#include "engine/platform/engine.hpp"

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
  // The splash follows 0.4 s later once it exists; until then the launch scene stays.
}
