#include "phone_surface.hpp"

#include "engine/base/log.hpp"
#include "engine/render/renderer.hpp"

namespace bellhop::jni {

bool PhoneSurface::created() {
  eng::Renderer* renderer = engine_.renderer();
  if (renderer && renderer->isGles()) return renderer->contextRecreated();
  const eng::Size frame = engine_.view().frameSize();
  auto gles = eng::Renderer::createGles(static_cast<int>(frame.width), static_cast<int>(frame.height));
  if (!gles) return false;
  engine_.setRenderer(std::move(gles));
  return true;
}

bool PhoneSurface::changed(int width, int height) {
  if (width <= 0 || height <= 0) {
    eng::log("bellhop_jni: the surface's size %dx%d is not a size; kept the last one", width, height);
    return false;
  }
  engine_.view().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
  if (eng::Renderer* renderer = engine_.renderer()) renderer->setSurfaceSize(width, height);
  return true;
}

bool PhoneSurface::drawing() const {
  const eng::Renderer* renderer = engine_.renderer();
  return renderer && renderer->isGles();
}

void PhoneSurface::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine_.director().stepFrame();
    // A capture is taken from the frame it was asked for; of the others only the last is shown
    // (GLSurfaceView swaps once per onDrawFrame).
    if (engine_.needsRender() && i + 1 < frames) engine_.renderFrame();
  }
  // Drawn even when no frame was due: the buffer GLSurfaceView swaps next must hold a frame.
  if (drawing() || engine_.needsRender()) engine_.renderFrame();
}

}  // namespace bellhop::jni
