/*
 * Keeps frame times in a ring that overwrites its oldest sample once full, and draws them by
 * walking back from the newest. Bar heights are capped at full scale, while the figures under the
 * bars print the milliseconds as they were measured, so a long frame can read higher than its bar
 * shows.
 */
#include "host/desktop/frame_time_graph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/renderer.hpp"
#include "host/desktop/overlay_text.hpp"

namespace desktop {
namespace {

constexpr eng::Color4B kPaper{0, 0, 0, 170};
constexpr eng::Color4B kUpdate{90, 220, 120, 255};
constexpr eng::Color4B kDraw{255, 160, 40, 255};
constexpr eng::Color4B kBudget{255, 60, 60, 255};
constexpr eng::Color4B kInk{230, 230, 230, 255};

// Milliseconds to whole pixels of bar, so bars sit on the pixel grid.
int pixels(double ms) {
  // NaN and infinity count as 0, since clamp would not catch a NaN. At 100 pixels for 50 ms, 16.6
  // ms gives 33 pixels and 80 ms gives 100.
  const double clamped = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, FrameTimeGraph::kFullScaleMs);
  return static_cast<int>(std::lround(clamped / FrameTimeGraph::kFullScaleMs * FrameTimeGraph::kHeight));
}

}  // namespace

void FrameTimeGraph::add(double updateMs, double drawMs) {
  samples_[next_] = {updateMs, drawMs};
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

void FrameTimeGraph::draw(eng::Renderer& r, eng::Vec2 at) const {
  const float left = std::round(at.x), top = std::round(at.y);
  const float bottom = top + kHeight;
  r.fillRect({left, top, static_cast<float>(kWidth), static_cast<float>(kHeight)}, kPaper);
  // The newest sample in the rightmost slot, older ones to its left.
  for (std::size_t age = 0; age < count_; ++age) {
    // kFrames is added first so that the unsigned index cannot drop below zero: with next_ at 0,
    // age 0 reads slot 119.
    const Sample& s = samples_[(next_ + kFrames - 1 - age) % kFrames];
    const float x = left + static_cast<float>(kWidth - static_cast<int>(age + 1) * kBarWidth);
    const int update = pixels(s.updateMs);
    // The sum is rounded, not each part: 10.3 ms and 10.3 ms make 41 pixels, 21 of them update,
    // where separate rounding would give 42.
    const int total = pixels(s.updateMs + s.drawMs);
    if (update > 0)
      r.fillRect({x, bottom - update, static_cast<float>(kBarWidth), static_cast<float>(update)}, kUpdate);
    if (total > update)
      r.fillRect({x, bottom - total, static_cast<float>(kBarWidth), static_cast<float>(total - update)}, kDraw);
  }
  // Drawn after the bars so they cannot hide it.
  r.fillRect({left, bottom - pixels(kBudgetMs), static_cast<float>(kWidth), 1.f}, kBudget);
  if (count_ == 0) return;
  const Sample& newest = samples_[(next_ + kFrames - 1) % kFrames];
  char update[32], draw[32];
  std::snprintf(update, sizeof update, "update %.1f", newest.updateMs);
  std::snprintf(draw, sizeof draw, "  draw %.1f", newest.drawMs);
  eng::Vec2 pen{left, bottom + 4};
  pen.x += drawOverlayText(r, update, pen, 1, kUpdate);
  pen.x += drawOverlayText(r, draw, pen, 1, kDraw);
  drawOverlayText(r, "  ms", pen, 1, kInk);
}

}  // namespace desktop
