// The developer's inspector in the window. F1 shows what is under the mouse: the top-most node
// drawn there and its ancestors outlined, and a panel with its script path, position, size,
// scale, rotation, opacity, drawing order, picture and running actions. F2 stops the game's
// clock and starts it again, F3 moves it one frame on while it stands, F4 runs it at a quarter
// of its speed, F5 shows the frame times. Its keys are its own: the game never hears them.
//
// The run loop owns the clock; the inspector only tells it, once per loop, whether to step a
// frame. Nothing here keeps a node between calls: the tree is read afresh at every draw.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "engine/base/geometry.hpp"
#include "host/desktop/frame_time_graph.hpp"

namespace eng {
class Engine;
class Renderer;
}  // namespace eng

namespace desktop {

class Inspector {
 public:
  // True when the key is one of the inspector's (F1 to F5), which then acts on it; the caller
  // keeps it from the game. Call it once per press (the key going down).
  bool key(SDL_Keycode key);
  // Where the mouse is, in frame pixels (origin top-left, y down).
  void pointer(eng::Vec2 windowPixel);
  // Asked once per loop: whether the game's clock moves on one frame now. Always, unless
  // stopped (F2): then only once for each F3 pressed since; at a quarter of the speed (F4),
  // every fourth time asked.
  bool shouldStepFrame();
  // The last frame's times, for the graph (F5).
  void frameTimes(double updateMs, double drawMs);
  // Over the frame: what F1 and F5 show, and a line saying the clock is stopped or slowed.
  void draw(eng::Renderer& renderer, eng::Engine& engine);

  bool showsOverlay() const { return overlay_; }
  bool paused() const { return paused_; }
  bool quarterSpeed() const { return quarter_; }
  bool showsGraph() const { return graph_; }

 private:
  void drawNode(eng::Renderer& renderer, eng::Engine& engine) const;

  bool overlay_ = false;
  bool paused_ = false;
  bool quarter_ = false;
  bool graph_ = false;
  std::uint64_t stepsAsked_ = 0;   // F3 presses not yet stepped
  std::uint64_t quarterCalls_ = 0;  // times asked at a quarter of the speed, while running
  std::optional<eng::Vec2> pointer_;
  FrameTimeGraph times_;
};

}  // namespace desktop
