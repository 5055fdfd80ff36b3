// The last link of every screen's base chain: the toolkit and banner (Animations) plus the
// screen's own sound holder (Music), and the structured interstitial request.
#pragma once

#include "core/Animations.hpp"
#include "core/Music.hpp"

class loadAd : public Animations, public Music {
 public:
  loadAd() = default;
  ~loadAd() override = default;

  // Remembers the layer and menu the request is made for, then asks for the interstitial.
  void loadInterAd(eng::Layer* layer, eng::Menu* menu);
  // Enables the remembered menu, if any, and sends "loadAdMobInterstitial".
  void showAd();

 protected:
  eng::Layer* adLayer_ = nullptr;
  eng::Menu* adMenu_ = nullptr;
};
