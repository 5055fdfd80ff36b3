// The drawing surface: its frame size in pixels and the design resolution it shows. With the
// exact-fit policy each axis is stretched on its own to fill the frame.
#pragma once

#include <string>

#include "engine/base/geometry.hpp"

namespace eng {

enum class ResolutionPolicy { ExactFit };

class View {
 public:
  static constexpr Size kDefaultDesignSize{960.f, 640.f};

  // A view is opened once, by the host or at launch, under a name.
  bool isOpen() const { return open_; }
  void open(std::string name) {
    open_ = true;
    name_ = std::move(name);
  }
  const std::string& name() const { return name_; }

  void setFrameSize(Size pixels);
  Size frameSize() const { return frame_; }
  void setDesignResolution(Size points, ResolutionPolicy policy);
  Size designSize() const { return design_; }
  float scaleX() const { return frame_.width / design_.width; }
  float scaleY() const { return frame_.height / design_.height; }

  // Window pixels (origin top-left, y down) to view points (origin bottom-left, y up) and back.
  Vec2 pixelsToPoints(Vec2 pixels) const;
  Vec2 pointsToPixels(Vec2 points) const;

  bool showsFrameStatistics() const { return showStats_; }
  void setShowFrameStatistics(bool show) { showStats_ = show; }

 private:
  Size frame_{960.f, 640.f};
  Size design_ = kDefaultDesignSize;
  bool showStats_ = false;
  bool open_ = false;
  std::string name_;
};

}  // namespace eng
