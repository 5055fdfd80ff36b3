// Turns the window's events into the game's: the mouse is the finger, Escape and Backspace
// are the back key (released), minimising sends the game to the background and restoring
// brings it back, a resize changes the frame, closing quits, F12 takes a picture. With an
// inspector, F1 to F5 and the mouse's position are its own (the game never hears them).
//
// The mouse's moves reach the game at most once a frame, the last position of the frame (as a
// phone's screen hands over one move a frame), and always before whatever comes after them;
// a release where the finger has not been reported moves it there first. So what the game gets
// is what an input script can say, and a recording replays it.
#pragma once

#include <optional>
#include <string>

#include "engine/platform/engine.hpp"
#include "host/desktop/game_controls.hpp"
#include "host/desktop/inspector.hpp"

union SDL_Event;

namespace desktop {

class WindowEvents {
 public:
  WindowEvents(eng::Engine& engine, GameControls& controls)
      : engine_(engine), controls_(controls) {}

  // Handles every waiting event; false once the window has been closed.
  bool pump();
  // May be null; it must outlive the events' use.
  void setInspector(Inspector* inspector) { inspector_ = inspector; }

 private:
  // False for the window's closing.
  bool handle(const SDL_Event& e);
  eng::Vec2 toPoints(int x, int y, unsigned windowId) const;
  // Window units to drawable pixels (more of them on a dense display).
  eng::Vec2 toFramePixels(int x, int y, unsigned windowId) const;
  // The frame's last move, if the mouse moved since the last one reached the game.
  void deliverMove();
  void takePicture();

  eng::Engine& engine_;
  GameControls& controls_;
  bool fingerDown_ = false;
  eng::Vec2 finger_;
  std::optional<eng::Vec2> pendingMove_;
  Inspector* inspector_ = nullptr;
};

}  // namespace desktop
