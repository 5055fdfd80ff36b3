/*
 * Fits a layer and a banner on one screen: with a height stored, it shows the ad and squeezes the
 * layer vertically; without one, and if banners are allowed, it remembers the layer and asks the
 * host to load a banner.
 */
#include "core/loadBanner.hpp"

#include "core/HostBridge.hpp"
#include "core/SettingsKeys.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/engine.hpp"

void loadBanner::setSceneScale(eng::Layer* layer) {
  const bool heightKnown = keys::read(keys::scaleY);
  const bool allowed = keys::read(keys::bannerAllowed);
  if (heightKnown) {
    HostBridge::sendMessage("showAd");
    const eng::View& view = eng::Engine::current().view();
    const int h = static_cast<int>(view.scaleY() * view.designSize().height);
    const float a = static_cast<float>(keys::read(keys::adData));
    // An ad 72 high on a view 720 high gives 1 - 72/720 = 0.9.
    const float s = 1.f - a / static_cast<float>(h);
    eng::log("ad size form java %f", a);
    eng::log("device scene height %d", h);
    eng::log("scale of scene %f", s);
    if (layer) {
      layer->setAnchorPoint({0, 0});
      layer->setScaleY(s);
    }
  } else if (allowed) {
    bannerTarget_ = layer;
    setScale();
  }
}

void loadBanner::setScale() { HostBridge::sendMessageWithParams("loadAdMobBanner", {{"bundleid", "loadADMob"}}); }
