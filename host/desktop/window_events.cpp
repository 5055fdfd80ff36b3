/*
 * Drains SDL's event queue on each pump() and turns what it finds into calls on the game's
 * controls. Motion during a press is only parked in pendingMove_; deliverMove() passes it on
 * before the next button, key or window event is acted on, and once more when the queue is empty.
 * fingerDown_ and finger_ outlive a pump(), so a press, its moves and its end can arrive in
 * different frames.
 */
#include "host/desktop/window_events.hpp"

#include <SDL2/SDL.h>

#include <cstdio>
#include <system_error>

#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace desktop {

// Scales by frame size over window size: with a window 800 wide and a frame 1600 wide, x = 100
// becomes 200. An unknown window id or a zero-sized window keeps the factor at 1, which also
// avoids dividing by zero.
eng::Vec2 WindowEvents::toFramePixels(int x, int y, unsigned windowId) const {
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
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

eng::Vec2 WindowEvents::toPoints(int x, int y, unsigned windowId) const {
  return engine_.view().pixelsToPoints(toFramePixels(x, y, windowId));
}

void WindowEvents::deliverMove() {
  if (!pendingMove_) return;
  const eng::Vec2 to = *pendingMove_;
  pendingMove_.reset();
  if (!fingerDown_) return;
  finger_ = to;
  controls_.touch(eng::TouchPhase::Moved, finger_);
}

// shot-<frame>.png in the shots folder, never over a picture already there.
void WindowEvents::takePicture() {
  char frame[32];
  std::snprintf(frame, sizeof frame, "shot-%06llu",
                static_cast<unsigned long long>(engine_.director().frameCount()));
  std::string name = std::string(frame) + ".png";
  std::error_code ec;
  // With shot-000042.png taken, the next try is shot-000042-2.png, then -3. Passing ec makes a
  // failed lookup count as "not there" instead of throwing.
  for (int n = 2; std::filesystem::exists(controls_.shotsFolder() / name, ec); ++n)
    name = std::string(frame) + "-" + std::to_string(n) + ".png";
  if (std::string problem = controls_.shot(name); !problem.empty())
    eng::log("bellhop: F12: shot %s: %s", name.c_str(), problem.c_str());
}

bool WindowEvents::pump() {
  bool open = true;
  SDL_Event e;
  // A close request does not cut the loop short: events queued behind it are still handled.
  while (SDL_PollEvent(&e))
    if (!handle(e)) open = false;
  deliverMove();
  return open;
}

bool WindowEvents::handle(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    if (developer_.pointer)
      developer_.pointer(toFramePixels(e.motion.x, e.motion.y, e.motion.windowID));
    if (fingerDown_) pendingMove_ = toPoints(e.motion.x, e.motion.y, e.motion.windowID);
    return true;
  }
  // The inspector's keys act as they go down (F3 held steps frame after frame); neither the
  // press nor the release reaches the game.
  if (developer_.pressed && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)) {
    const SDL_Keycode key = e.key.keysym.sym;
    if (key >= SDLK_F1 && key <= SDLK_F5) {
      if (e.type == SDL_KEYDOWN && (!e.key.repeat || key == SDLK_F3)) developer_.pressed(key);
      return true;
    }
  }
  // Whatever else happens comes after the moves before it.
  deliverMove();
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !fingerDown_ && !controls_.inBackground()) {
        fingerDown_ = true;
        finger_ = toPoints(e.button.x, e.button.y, e.button.windowID);
        controls_.touch(eng::TouchPhase::Began, finger_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
        const eng::Vec2 at = toPoints(e.button.x, e.button.y, e.button.windowID);
        // Pressed at 100,50 and released at 120,50 gives Moved to 120,50, then Ended there.
        // fingerDown_ must still be true here, or deliverMove() would drop the move.
        if (at != finger_) {
          pendingMove_ = at;
          deliverMove();
        }
        fingerDown_ = false;
        controls_.touch(eng::TouchPhase::Ended, finger_);
      }
      break;
    case SDL_KEYUP:
      // Tested before the background check, so F12 works while the game is away.
      if (e.key.keysym.sym == SDLK_F12) {
        takePicture();
        break;
      }
      if (controls_.inBackground()) break;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
        controls_.key(eng::KeyCode::Back);
      else if (e.key.keysym.sym == SDLK_BACKSPACE)
        controls_.key(eng::KeyCode::Backspace);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // The touch is cancelled before the game goes away; with fingerDown_ cleared, a later
        // button release sends no Ended.
        if (fingerDown_) {
          fingerDown_ = false;
          controls_.touch(eng::TouchPhase::Cancelled, finger_);
        }
        controls_.background();
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
        controls_.foreground();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && engine_.renderer()) {
        // The size comes from the renderer because the event's own is in window units, while
        // toFramePixels() needs pixels.
        engine_.view().setFrameSize(engine_.renderer()->frameSize());
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace desktop
