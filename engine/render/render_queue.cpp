#include "engine/render/render_queue.hpp"

#include <algorithm>

namespace eng {

void RenderQueue::addQuads(Texture* texture, BlendMode blend, const Vertex* vertices, std::size_t quads) {
  if (quads == 0) return;
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices, vertices + quads * 4);
  if (!commands_.empty()) {
    Command& last = commands_.back();
    // Neighbours with the same picture, blending and order join one batch.
    if (last.texture == texture && last.blend == blend && last.globalZ == globalZ_ &&
        last.firstVertex + last.quads * 4 == first) {
      last.quads += static_cast<std::uint32_t>(quads);
      return;
    }
    if (globalZ_ < last.globalZ) needsSort_ = true;
  }
  commands_.push_back({globalZ_, texture, blend, first, static_cast<std::uint32_t>(quads)});
}

void RenderQueue::clear() {
  commands_.clear();
  vertices_.clear();
  globalZ_ = 0.f;
  needsSort_ = false;
}

void RenderQueue::sort() {
  if (!needsSort_) return;
  std::stable_sort(commands_.begin(), commands_.end(),
                   [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
  needsSort_ = false;
}

void makeQuad(Vertex (&out)[4], const AffineTransform& t, Rect rect, float u0, float v0, float u1,
              float v1, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const Vec2 corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()},
                           {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v1, v1, v0, v0};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = t.apply(corners[i]);
    out[i] = {p.x, p.y, r, g, b, a, us[i], vs[i]};
  }
}

}  // namespace eng
