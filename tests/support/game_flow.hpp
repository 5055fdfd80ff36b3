// Plays the game from its launch the way a child does: frames of virtual time, and taps at the
// drawn centre of a node, through the real view (1280 x 720 unless a test changes it).
#pragma once

#include <string>
#include <typeinfo>

#include "app/Application.hpp"
#include "support/game_fixture.hpp"

namespace testing_support {

class GameFlowTest : public GameTest {
 protected:
  void SetUp() override;

  void launch() { Application().applicationDidFinishLaunching(); }
  // The screen on stage (the scene's layer), when it is a T.
  template <class T>
  T* screen() {
    eng::Scene* scene = director().runningScene();
    return scene && !scene->children().empty() ? dynamic_cast<T*>(scene->children()[0].get()) : nullptr;
  }
  // Steps frames until a T is on stage with its fade over; false after `seconds` of game time.
  template <class T>
  bool stepUntilScreen(double seconds = 20.0) {
    const double until = director().time() + seconds;
    while (director().time() < until) {
      if (screen<T>() && !director().isInTransition()) return true;
      director().stepFrame();
    }
    return false;
  }
  // Where a node's centre is drawn, in view points.
  eng::Vec2 centreOf(eng::Node* node) const;
  // A finger down and up on the node's drawn centre, as window pixels through the view.
  bool tapNode(eng::Node* node);
  void pressBack() { events().dispatchKey(eng::KeyCode::Back, true); }
  void answerBanner(int height);

  std::vector<std::string> urls;
};

}  // namespace testing_support
