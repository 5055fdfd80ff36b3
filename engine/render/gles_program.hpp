// The GLES backend's one shader program: a quad's corners in frame pixels, its picture sampled
// with bilinear filtering and multiplied by the corner's tint and opacity. That one product
// serves every blend mode: straight pictures are blended by the factors, and for the
// premultiplied modes the picture is its premultiplied twin, so the tint's alpha scales only
// the coverage, as the headless rasteriser does it.
#pragma once

#include <string>

#include "engine/render/gles_api.hpp"

namespace eng {

class GlesProgram {
 public:
  // Attribute slots, bound before linking.
  static constexpr GLuint kPosition = 0, kColour = 1, kTexCoord = 2;

  // Compiles and links in the current context; false with `problem` set when the driver refuses.
  bool build(const GlesApi& gl, std::string& problem);
  // Deletes the program (its context must be current).
  void release(const GlesApi& gl);
  // Drops the name without deleting it: its context is gone.
  void forget() { program_ = 0; }

  bool ready() const { return program_ != 0; }
  GLuint name() const { return program_; }
  // Set once per frame: frame pixels (origin top-left, y down) to clip space.
  void use(const GlesApi& gl, int frameWidth, int frameHeight) const;

 private:
  GLuint program_ = 0;
  GLint frameScale_ = -1, picture_ = -1;
};

}  // namespace eng
