/*
 * Sets up the current engine's view, frame rate and search paths, then starts the game on the
 * Policy screen; background and foreground calls go straight to the engine.
 */
#include "app/Application.hpp"

#include "app/SearchPaths.hpp"

#include "core/FrontScreens.hpp"
#include "core/HostBridge.hpp"
#include "core/SettingsKeys.hpp"
#include "engine/platform/engine.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "screens/Policy.hpp"

bool Application::applicationDidFinishLaunching() {
  eng::Engine& engine = eng::Engine::current();
  // The jobs lead back to these screens without knowing them.
  frontScreens::wire(FrontScreen::MainMenu, &MainMenu::createScene);
  frontScreens::wire(FrontScreen::LevelSelection, &GamePlaySceneLevelSelection::createScene);
  HostBridge::install();
  // A view opened before launch, as the benchmarks' GameRun does, is kept with its frame size.
  if (!engine.view().isOpen()) engine.view().open("thisGame");
  engine.view().setShowFrameStatistics(false);
  engine.director().setAnimationInterval(1.0 / 30.0);
  // ExactFit scales each axis separately: a 1280 x 720 frame stretches x by 1.33 and y by 1.125.
  engine.view().setDesignResolution({960, 640}, eng::ResolutionPolicy::ExactFit);
  // Added before the first screen is built, so its files can be found by relative name.
  game::addSearchPaths(engine.files());
  keys::write(keys::justOnce, true);
  auto scene = Policy::createScene();
  keys::write(keys::isAdLoaded, false);
  keys::write(keys::unityAdLoaded, false);
  HostBridge::sendMessage("loadAdMobBanner");
  if (scene) engine.director().runWithScene(scene);
  return true;
}

void Application::applicationDidEnterBackground() { eng::Engine::current().enterBackground(); }

void Application::applicationWillEnterForeground() { eng::Engine::current().enterForeground(); }
