#include "host/desktop/window_events.hpp"

#include <SDL2/SDL.h>

#include "engine/render/renderer.hpp"

namespace desktop {

eng::Vec2 WindowEvents::toPoints(int x, int y, unsigned windowId) const {
  // Mouse positions are in window units; the frame is in drawable pixels (more on a dense
  // display).
  float sx = 1.f, sy = 1.f;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const eng::Size frame = engine_.view().frameSize();
    if (w > 0 && h > 0) {
      sx = frame.width / static_cast<float>(w);
      sy = frame.height / static_cast<float>(h);
    }
  }
  return engine_.view().pixelsToPoints({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

bool WindowEvents::pump() {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_ && !controls_.inBackground()) {
          fingerDown_ = true;
          finger_ = toPoints(e.button.x, e.button.y, e.button.windowID);
          controls_.touch(eng::TouchPhase::Began, finger_);
        }
        break;
      case SDL_MOUSEMOTION:
        if (fingerDown_) {
          finger_ = toPoints(e.motion.x, e.motion.y, e.motion.windowID);
          controls_.touch(eng::TouchPhase::Moved, finger_);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
          fingerDown_ = false;
          controls_.touch(eng::TouchPhase::Ended,
                          toPoints(e.button.x, e.button.y, e.button.windowID));
        }
        break;
      case SDL_KEYUP:
        if (controls_.inBackground()) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          controls_.key(eng::KeyCode::Back);
        else if (e.key.keysym.sym == SDLK_BACKSPACE)
          controls_.key(eng::KeyCode::Backspace);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          if (fingerDown_) {
            fingerDown_ = false;
            controls_.touch(eng::TouchPhase::Cancelled, finger_);
          }
          controls_.background();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
          controls_.foreground();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && engine_.renderer()) {
          engine_.view().setFrameSize(engine_.renderer()->frameSize());
        }
        break;
      default:
        break;
    }
  }
  return open;
}

}  // namespace desktop
