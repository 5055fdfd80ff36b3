// What one frame draws: textured quads in frame pixels, collected while walking the scene and
// then sorted by global drawing order (stable, so ties keep scene order) and drawn in batches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// How a picture's pixels go onto the frame. Pictures keep straight alpha; the premultiplied
// modes draw them as if their colour had been multiplied by their alpha on loading (as particle
// editors do), with the tint's alpha left out of the colour, so that a tint with alpha 0 adds
// light instead of vanishing:
//   Normal                 colour·a + frame·(1 − a)          (GL 770, 771)
//   Additive               colour·a + frame                  (GL 770, 1)
//   Premultiplied          colour·a_pic + frame·(1 − a)      (GL 1, 771)
//   PremultipliedAdditive  colour·a_pic + frame              (GL 1, 1)
// where colour is the picture's colour times the tint's, a_pic the picture's alpha and a that
// times the tint's alpha.
enum class BlendMode { Normal, Additive, Premultiplied, PremultipliedAdditive };

inline bool isPremultiplied(BlendMode mode) {
  return mode == BlendMode::Premultiplied || mode == BlendMode::PremultipliedAdditive;
}

// Laid out like SDL's own vertex so batches go to the renderer without copying.
struct Vertex {
  float x, y;               // frame pixels, origin top-left
  std::uint8_t r, g, b, a;  // tint and opacity (straight alpha)
  float u, v;               // texture coordinates, 0..1
};

class RenderQueue {
 public:
  struct Command {
    float globalZ;
    Texture* texture;
    BlendMode blend;
    std::uint32_t firstVertex;  // four vertices a quad
    std::uint32_t quads;
  };

  // Quads are corners in the order bottom-left, bottom-right, top-right, top-left of the
  // picture. The texture must stay alive until the frame is drawn (nodes hold theirs).
  void addQuads(Texture* texture, BlendMode blend, const Vertex* vertices, std::size_t quads);
  void addQuad(Texture* texture, BlendMode blend, const Vertex (&v)[4]) {
    addQuads(texture, blend, v, 1);
  }

  // Set by the scene walk for every node it visits.
  void setGlobalZ(float z) { globalZ_ = z; }
  void clear();
  // Sorts by global order; afterwards commands() is in drawing order.
  void sort();

  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }

 private:
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  float globalZ_ = 0.f;
  bool needsSort_ = false;
};

// Corners on the frame's axes, texture unrotated: such a quad can be blitted.
bool isAxisAligned(const Vertex* quad);

// Where a node's content rectangle lands and how opaque it is, as handed to Node::draw.
struct DrawContext {
  AffineTransform toFrame;  // node space to frame pixels
  std::uint8_t opacity;     // cascaded
};

// The four corners of a w × h rectangle of node space in frame pixels, with texture
// coordinates (u0, v0) to (u1, v1) (v grows downwards in the picture).
void makeQuad(Vertex (&out)[4], const AffineTransform& toFrame, Rect rect, float u0, float v0,
              float u1, float v1, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

}  // namespace eng
