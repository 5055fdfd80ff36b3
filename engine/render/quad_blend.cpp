/*
 * Chooses the blending for a batch, turning Normal into None when the picture and its vertices
 * leave nothing of the frame showing through.
 */
#include "engine/render/quad_blend.hpp"

#include <iterator>

namespace eng {

static_assert(std::size(kBlendFactors) == static_cast<int>(QuadBlend::PremultipliedAdditive) + 1,
              "one row of factors for every blend");

QuadBlend quadBlendFor(const RenderQueue::Command& c, const std::vector<Vertex>& vertices) {
  switch (c.blend) {
    case BlendMode::Additive: return QuadBlend::Additive;
    case BlendMode::Premultiplied: return QuadBlend::Premultiplied;
    case BlendMode::PremultipliedAdditive: return QuadBlend::PremultipliedAdditive;
    case BlendMode::Normal: break;
  }
  // A null texture stays Normal here. One corner with alpha 254 is enough to make the whole batch
  // blend.
  if (!c.texture || !c.texture->isOpaque()) return QuadBlend::Normal;
  const Vertex* v = &vertices[c.firstVertex];
  for (std::uint32_t i = 0; i < c.quads * 4; ++i)
    if (v[i].a != 255) return QuadBlend::Normal;
  return QuadBlend::None;
}

}  // namespace eng
