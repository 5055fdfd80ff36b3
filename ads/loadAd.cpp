/*
 * Stores the given layer and menu, enables the menu and asks the host for an interstitial.
 */
#include "core/loadAd.hpp"

#include "core/HostBridge.hpp"

void loadAd::loadInterAd(eng::Layer* layer, eng::Menu* menu) {
  adLayer_ = layer;
  adMenu_ = menu;
  showAd();
}

void loadAd::showAd() {
  if (adMenu_) adMenu_->setEnabled(true);
  HostBridge::sendMessageWithParams("loadAdMobInterstitial", {{"bundleid", "loadADMob"}});
}
