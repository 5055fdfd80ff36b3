// SDL events as a window delivers them, for feeding the desktop host's window path in tests.
#pragma once

#include <SDL2/SDL.h>

#include "engine/base/geometry.hpp"

namespace testing_support {

// The casts drop fractions, so 133.9 arrives as pixel 133; tests comparing exact places need whole
// pixels. Zeroing the event first leaves its unset fields at 0.
inline SDL_Event mouseButton(Uint32 type, eng::Vec2 pixel) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<Sint32>(pixel.x);
  e.button.y = static_cast<Sint32>(pixel.y);
  return e;
}

inline SDL_Event mouseMotion(eng::Vec2 pixel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Sint32>(pixel.x);
  e.motion.y = static_cast<Sint32>(pixel.y);
  return e;
}

// `repeat` marks the event as one the system sends while a key is held, not a fresh press.
inline SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

inline SDL_Event keyUp(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

// `event` is the SDL_WINDOWEVENT_ kind; the event's own type stays SDL_WINDOWEVENT.
inline SDL_Event windowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

}  // namespace testing_support
