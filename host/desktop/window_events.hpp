// Turns the window's events into the game's: the mouse is the finger, Escape and Backspace
// are the back key (released), minimising sends the game to the background and restoring
// brings it back, a resize changes the frame, closing quits, F12 takes a picture. With the
// developer's keys wired in (the inspector), F1 to F5 and the mouse's position go to them and
// the game never hears those keys.
//
// The mouse's moves reach the game at most once a frame, the last position of the frame (as a
// phone's screen hands over one move a frame), and always before whatever comes after them;
// a release where the finger has not been reported moves it there first. So what the game gets
// is what an input script can say, and a recording replays it.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/platform/engine.hpp"
#include "host/desktop/game_controls.hpp"

union SDL_Event;

namespace desktop {

class WindowEvents {
 public:
  WindowEvents(eng::Engine& engine, GameControls& controls)
      : engine_(engine), controls_(controls) {}

  // Handles every waiting event; false once the window has been closed.
  bool pump();
  // The developer's keys (F1 to F5, as they go down) and the mouse's position in frame pixels;
  // empty functions take none. The desktop's inspector is wired in here, so that builds
  // without it (the web page) carry none of it.
  struct DeveloperKeys {
    std::function<void(SDL_Keycode key)> pressed;
    std::function<void(eng::Vec2 framePixel)> pointer;
  };
  void setDeveloperKeys(DeveloperKeys keys) { developer_ = std::move(keys); }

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
  DeveloperKeys developer_;
};

}  // namespace desktop
