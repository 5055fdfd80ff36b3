/*
 * Keeps both sizes positive, so the scales divide safely, and converts between pixels and points.
 */
#include "engine/platform/view.hpp"

#include "engine/base/log.hpp"

namespace eng {

void View::setFrameSize(Size pixels) {
  // Negated so that NaN, which fails every comparison, is refused too.
  if (!(pixels.width > 0.f && pixels.height > 0.f)) {
    log("view: frame size %gx%g is not positive; kept %gx%g", pixels.width, pixels.height,
        frame_.width, frame_.height);
    return;
  }
  frame_ = pixels;
}

void View::setDesignResolution(Size points, ResolutionPolicy) {
  if (!(points.width > 0.f && points.height > 0.f)) {
    log("view: design size %gx%g is not positive; kept %gx%g", points.width, points.height,
        design_.width, design_.height);
    return;
  }
  design_ = points;
}

// With a 1920x1280 frame and a 960x640 design, pixel (200, 80) becomes point (100, 600).
Vec2 View::pixelsToPoints(Vec2 px) const {
  return {px.x / scaleX(), (frame_.height - px.y) / scaleY()};
}

Vec2 View::pointsToPixels(Vec2 pt) const {
  return {pt.x * scaleX(), frame_.height - pt.y * scaleY()};
}

}  // namespace eng
