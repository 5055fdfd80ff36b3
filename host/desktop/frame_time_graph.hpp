// The inspector's frame-time graph: a bar for each of the last frames, its update time at the
// bottom and its drawing time stacked on top, against a line at one frame of 30 a second.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/geometry.hpp"

namespace eng {
class Renderer;
}

namespace desktop {

class FrameTimeGraph {
 public:
  static constexpr std::size_t kFrames = 120;
  // The graph's top stands for this many milliseconds; longer frames are cut there.
  static constexpr double kFullScaleMs = 50.0;
  // The frame budget at 30 frames a second.
  static constexpr double kBudgetMs = 1000.0 / 30.0;
  // The bars' area in frame pixels: kFrames bars of kBarWidth, kHeight tall.
  static constexpr int kBarWidth = 2;
  static constexpr int kHeight = 100;
  static constexpr int kWidth = static_cast<int>(kFrames) * kBarWidth;

  void add(double updateMs, double drawMs);
  std::size_t size() const { return count_; }

  // The bars with their top-left corner at `at` (frame pixels), the newest at the right, and
  // under them the newest frame's figures.
  void draw(eng::Renderer& renderer, eng::Vec2 at) const;

 private:
  struct Sample {
    double updateMs = 0, drawMs = 0;
  };
  Sample samples_[kFrames];
  std::size_t next_ = 0;   // where the next sample goes
  std::size_t count_ = 0;  // up to kFrames
};

}  // namespace desktop
