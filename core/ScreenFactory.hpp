// How every screen is made: value-initialised, its bases built in order, then its build step;
// a build that fails yields nothing. The scene factory wraps the screen in a new scene.
#pragma once

#include <new>

#include "engine/base/ref.hpp"
#include "engine/scene/layer.hpp"

// What a route between screens names: the next screen's scene factory, called when the route is
// taken (never earlier, so that the leaving screen cannot disturb what the next one set up).
using SceneFactory = eng::Ref<eng::Scene> (*)();

template <class Screen>
eng::Ref<Screen> createScreen() {
  eng::Ref<Screen> screen(new (std::nothrow) Screen());
  if (!screen || !screen->init()) return nullptr;
  return screen;
}

template <class Screen>
eng::Ref<eng::Scene> createScreenScene() {
  auto scene = eng::Scene::create();
  auto screen = createScreen<Screen>();
  if (!scene || !screen) return nullptr;
  scene->addChild(screen);
  scene->setRemake(&createScreenScene<Screen>);
  return scene;
}
