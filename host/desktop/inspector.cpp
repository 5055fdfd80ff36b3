/*
 * Holds the switches that the function keys flip, and acts on them in two places: shouldStepFrame
 * tells the caller whether a frame may go ahead, and draw lays the node outlines, the graph and
 * the clock's state over the frame. Key presses and pointer moves only store state, which takes
 * effect at the next of those calls.
 */
#include "host/desktop/inspector.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/engine.hpp"
#include "engine/render/renderer.hpp"
#include "host/desktop/bitmap_font.hpp"
#include "host/desktop/node_facts.hpp"
#include "host/desktop/node_panel.hpp"
#include "host/desktop/overlay_text.hpp"

namespace desktop {
namespace {

constexpr eng::Color4B kNodeEdge{255, 220, 0, 255};
constexpr eng::Color4B kAncestorEdge{0, 200, 255, 255};
constexpr eng::Color4B kInk{255, 255, 255, 255};
constexpr eng::Color4B kPaper{0, 0, 0, 190};
constexpr eng::Color4B kClockInk{255, 236, 160, 255};
constexpr float kMargin = 8.f;

// A rectangle's outline inside its edges, `thickness` pixels wide, on whole pixels.
void outline(eng::Renderer& r, eng::Rect px, float thickness, eng::Color4B colour) {
  const float x0 = std::round(px.minX()), x1 = std::round(px.maxX());
  const float y0 = std::round(px.minY()), y1 = std::round(px.maxY());
  const float w = x1 - x0, h = y1 - y0;
  // A box can round away to nothing: edges at 10.6 and 11.4 both land on 11, and no outline is
  // drawn.
  if (w <= 0 || h <= 0) return;
  const float t = std::min({thickness, w, h});
  r.fillRect({x0, y0, w, t}, colour);
  r.fillRect({x0, y1 - t, w, t}, colour);
  r.fillRect({x0, y0 + t, t, h - 2 * t}, colour);
  r.fillRect({x1 - t, y0 + t, t, h - 2 * t}, colour);
}

// A box in view points as frame pixels (origin top-left, y down), as the renderer maps them.
eng::Rect toFrame(const eng::View& view, eng::Size frame, eng::Rect points) {
  const float sx = frame.width / view.designSize().width;
  const float sy = frame.height / view.designSize().height;
  // View points have y upwards, so the box's top edge is its maxY. In a frame 960 high for a
  // design height of 320, a box from y 100 to 150 starts at 960 - 450 = 510 and is 150 tall.
  return {points.minX() * sx, frame.height - points.maxY() * sy, points.size.width * sx,
          points.size.height * sy};
}

int textScale(eng::Size frame) {
  return frame.width >= 960 ? 2 : 1;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

// True means the key belongs to the inspector, even when it changes nothing, as F3 does while the
// game runs.
bool Inspector::key(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1:
      overlay_ = !overlay_;
      return true;
    case SDLK_F2:
      paused_ = !paused_;
      // Steps not yet used are dropped, so a new stop never begins with some left over.
      stepsAsked_ = 0;
      return true;
    case SDLK_F3:
      // Presses add up: three of them let the next three calls of shouldStepFrame through.
      if (paused_) ++stepsAsked_;
      return true;
    case SDLK_F4:
      quarter_ = !quarter_;
      quarterCalls_ = 0;
      return true;
    case SDLK_F5:
      graph_ = !graph_;
      return true;
    default:
      return false;
  }
}

void Inspector::pointer(eng::Vec2 windowPixel) {
  // Kept in window pixels and converted when drawing, so a still pointer picks up whatever node
  // moves under it.
  pointer_ = windowPixel;
}

// Each call counts, as it uses up a step or advances the quarter-speed count, so ask once per
// frame. A stop goes before quarter speed: steps asked for are not slowed, and the count stands
// still meanwhile.
bool Inspector::shouldStepFrame() {
  if (paused_) {
    if (stepsAsked_ == 0) return false;
    --stepsAsked_;
    return true;
  }
  if (!quarter_) return true;
  // Counted before the test, so after F4 calls 1 to 3 are refused and the 4th goes through.
  return ++quarterCalls_ % 4 == 0;
}

void Inspector::frameTimes(double updateMs, double drawMs) {
  // Recorded whether or not the graph shows, so F5 brings up frames already measured.
  times_.add(updateMs, drawMs);
}

void Inspector::draw(eng::Renderer& r, eng::Engine& engine) {
  const eng::Size frame = r.frameSize();
  if (overlay_) drawNode(r, engine);
  if (graph_)
    times_.draw(r, {frame.width - kMargin - FrameTimeGraph::kWidth, kMargin});
  if (paused_ || quarter_) {
    // Top-left, so a game that seems to hang tells why.
    const char* state = !paused_ ? "1/4 speed (F4: full speed)"
                        : quarter_ ? "stopped at 1/4 speed (F2: go on, F3: one frame)"
                                   : "stopped (F2: go on, F3: one frame)";
    const int scale = textScale(frame);
    const float pad = static_cast<float>(3 * scale);
    r.fillRect({kMargin, kMargin, BitmapFont::textWidth(state, scale) + 2 * pad,
                static_cast<float>(BitmapFont::kGlyphHeight * scale) + 2 * pad},
               kPaper);
    drawOverlayText(r, state, {kMargin + pad, kMargin + pad}, scale, kClockInk);
  }
}

void Inspector::drawNode(eng::Renderer& r, eng::Engine& engine) const {
  eng::Scene* scene = engine.director().runningScene();
  // Until the pointer has been reported once there is no node to look for.
  if (!scene || !pointer_) return;
  const eng::View& view = engine.view();
  const eng::Size frame = r.frameSize();
  // The pointer through the view, as the game's touches come.
  const eng::Vec2 at = view.pixelsToPoints(*pointer_);
  eng::Node* node = topmostNodeAt(*scene, at);
  if (!node) return;
  // Ancestors go first, so the node's own outline stays on top where their edges coincide.
  for (eng::Node* a = node->parent(); a; a = a->parent())
    outline(r, toFrame(view, frame, viewBox(*a)), 1.f, kAncestorEdge);
  outline(r, toFrame(view, frame, viewBox(*node)), 2.f, kNodeEdge);

  // The panel at the bottom, on the half of the frame the pointer is not on.
  const float left = pointer_->x < frame.width / 2 ? frame.width / 2 + kMargin : kMargin;
  drawOverlayPanel(r, joined(nodePanelLines(*scene, *node)), {left, frame.height - kMargin},
                   textScale(frame), kInk, kPaper);
}

}  // namespace desktop
