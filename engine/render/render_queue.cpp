#include "engine/render/render_queue.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// SDL's software renderer crashes on very large textured triangles (seen with 960 x 640 and up),
// so quads wider or taller than this are drawn as a grid of smaller ones.
constexpr float kMaxQuadPixels = 384.f;

Vertex lerp(const Vertex& a, const Vertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {mix(a.x, b.x), mix(a.y, b.y), a.r, a.g, a.b, a.a, mix(a.u, b.u), mix(a.v, b.v)};
}

// The point at (s, t) of the quad: s along bottom-left → bottom-right, t upwards. Exact for the
// parallelograms affine transforms make.
Vertex at(const Vertex* q, float s, float t) {
  return lerp(lerp(q[0], q[1], s), lerp(q[3], q[2], s), t);
}

}  // namespace

bool isAxisAligned(const Vertex* q) {
  return q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x &&
         q[0].u == q[3].u && q[1].u == q[2].u && q[0].v == q[1].v && q[2].v == q[3].v;
}

namespace {

// Axis-aligned quads are blitted, which the crash does not touch; only the others are tiled.
bool isLarge(const Vertex* q) {
  if (isAxisAligned(q)) return false;
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x);
    y0 = std::min(y0, q[i].y), y1 = std::max(y1, q[i].y);
  }
  return x1 - x0 > kMaxQuadPixels || y1 - y0 > kMaxQuadPixels;
}

std::size_t appendTiles(std::vector<Vertex>& out, const Vertex* q) {
  const float w = std::max(q[0].x, q[1].x) - std::min(q[0].x, q[1].x) + std::abs(q[3].x - q[0].x);
  const float h = std::abs(q[3].y - q[0].y) + std::abs(q[1].y - q[0].y);
  const int nx = std::max(1, static_cast<int>(std::ceil(w / kMaxQuadPixels)));
  const int ny = std::max(1, static_cast<int>(std::ceil(h / kMaxQuadPixels)));
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const float s0 = float(i) / nx, s1 = float(i + 1) / nx, t0 = float(j) / ny,
                  t1 = float(j + 1) / ny;
      out.push_back(at(q, s0, t0));
      out.push_back(at(q, s1, t0));
      out.push_back(at(q, s1, t1));
      out.push_back(at(q, s0, t1));
    }
  }
  return static_cast<std::size_t>(nx) * ny;
}

}  // namespace

void RenderQueue::addQuads(Texture* texture, BlendMode blend, const Vertex* vertices,
                           std::size_t quads) {
  if (quads == 0) return;
  const auto first = static_cast<std::uint32_t>(vertices_.size());
  bool anyLarge = false;
  for (std::size_t q = 0; q < quads && !anyLarge; ++q) anyLarge = isLarge(vertices + q * 4);
  if (!anyLarge) {
    vertices_.insert(vertices_.end(), vertices, vertices + quads * 4);
  } else {
    std::size_t total = 0;
    for (std::size_t q = 0; q < quads; ++q) {
      const Vertex* quad = vertices + q * 4;
      if (isLarge(quad)) {
        total += appendTiles(vertices_, quad);
      } else {
        vertices_.insert(vertices_.end(), quad, quad + 4);
        ++total;
      }
    }
    quads = total;
  }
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
  const Vec2 corners[4] = {{rect.minX(), rect.minY()},
                           {rect.maxX(), rect.minY()},
                           {rect.maxX(), rect.maxY()},
                           {rect.minX(), rect.maxY()}};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v1, v1, v0, v0};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = t.apply(corners[i]);
    out[i] = {p.x, p.y, r, g, b, a, us[i], vs[i]};
  }
}

}  // namespace eng
