// Turns the window's events into the game's: the mouse is the finger, Escape and Backspace
// are the back key (released), minimising sends the game to the background and restoring
// brings it back, a resize changes the frame, closing quits.
#pragma once

#include "engine/platform/engine.hpp"
#include "host/desktop/game_controls.hpp"

namespace desktop {

class WindowEvents {
 public:
  WindowEvents(eng::Engine& engine, GameControls& controls)
      : engine_(engine), controls_(controls) {}

  // Handles every waiting event; false once the window has been closed.
  bool pump();

 private:
  eng::Vec2 toPoints(int x, int y, unsigned windowId) const;

  eng::Engine& engine_;
  GameControls& controls_;
  bool fingerDown_ = false;
  eng::Vec2 finger_;
};

}  // namespace desktop
