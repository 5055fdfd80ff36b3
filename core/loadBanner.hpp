// The first link of every screen: a layer that can lay itself out for the host's banner. Once
// the host has reported the banner's height, the screen is squashed towards its bottom edge so
// that a strip of exactly that many device pixels stays free at the top.
#pragma once

#include "engine/scene/layer.hpp"

class loadBanner : public eng::Layer {
 public:
  loadBanner() = default;
  ~loadBanner() override = default;

  // Squashes `layer` for a known banner; otherwise, when a banner is allowed, asks for one.
  void setSceneScale(eng::Layer* layer);
  // Sends "loadAdMobBanner" with its parameters.
  void setScale();

 protected:
  eng::Layer* bannerTarget_ = nullptr;  // the layer that asked for a banner
};
