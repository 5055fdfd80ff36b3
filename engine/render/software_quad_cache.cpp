/*
 * Sends each quad down one of three paths: a plain rectangle fill, a fresh rasterisation, or a
 * composite of an image kept from an earlier draw. Two maps with the same key carry the state
 * between draws: one remembers quads drawn afresh and in which frame, the other owns the kept
 * images with their runs of visible pixels. A frame counter ties them together, so endFrame() has
 * to follow the last draw of each frame; without it nothing ages and nothing is dropped.
 */
#include "engine/render/software_quad_cache.hpp"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "engine/render/pixel_blend.hpp"

namespace eng {
namespace {

// Small quads cost little to draw afresh; keeping them would only churn.
constexpr long kKeepFromPixels = 4096;

}  // namespace

// Corners are compared bit for bit, which matches the hash below; 0.0 and -0.0 count as different,
// and that costs only a miss. Blend mode and tint are left out because they are applied when
// compositing, so one kept image serves them all.
bool SoftwareQuadCache::Key::operator==(const Key& o) const {
  return picture == o.picture && originX == o.originX && originY == o.originY &&
         std::memcmp(corners, o.corners, sizeof corners) == 0;
}

std::size_t SoftwareQuadCache::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.picture) * 0x9E3779B97F4A7C15ull;
  auto add = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  add(static_cast<std::uint32_t>(k.originX));
  add(static_cast<std::uint32_t>(k.originY));
  for (const auto& corner : k.corners)
    for (float f : corner) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      add(bits);
    }
  return static_cast<std::size_t>(h);
}

SoftwareQuadCache::SoftwareQuadCache() = default;

SoftwareQuadCache::~SoftwareQuadCache() {
  // Kept holds its surface as a raw pointer and does not free it, so every place that drops an
  // entry has to free the image first.
  for (auto& [key, kept] : kept_) SDL_FreeSurface(kept->image);
}

namespace {

// A plain colour patch drawn unrotated and fully opaque is a rectangle fill: the pixels whose
// centres lie inside, as the rasteriser would pick them.
bool fillPlainPatch(SDL_Surface* target, const Texture& picture, const Vertex* q, QuadBlend blend) {
  if (!picture.isUniform() || !isAxisAligned(q)) return false;
  const std::uint32_t tinted = [&] {
    pixels::Tint tint{pixels::weight(q[0].r), pixels::weight(q[0].g), pixels::weight(q[0].b),
                      pixels::weight(q[0].a),
                      q[0].r == 255 && q[0].g == 255 && q[0].b == 255 && q[0].a == 255};
    return pixels::applyTint(picture.colour(), tint);
  }();
  // A fill overwrites the target, so it can stand in for blending only where the old pixel would
  // not show through: mode None with whatever alpha, or Normal at alpha 255.
  if (blend == QuadBlend::Additive ||
      (blend == QuadBlend::Normal && pixels::alphaOf(tinted) != 255))
    return false;
  const float x0 = std::min(q[0].x, q[1].x), x1 = std::max(q[0].x, q[1].x);
  const float y0 = std::min(q[0].y, q[3].y), y1 = std::max(q[0].y, q[3].y);
  // The bounds are half-open on pixel centres: an edge at 10.5 starts at pixel 10, while a right
  // edge at 20.5 ends before pixel 20. Two patches sharing an edge therefore neither overlap nor
  // leave a gap.
  const int left = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
  const int right = std::min(target->w, static_cast<int>(std::ceil(x1 - 0.5f)));
  const int top = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
  const int bottom = std::min(target->h, static_cast<int>(std::ceil(y1 - 0.5f)));
  if (right > left && bottom > top) {
    SDL_Rect rect{left, top, right - left, bottom - top};
    SDL_FillRect(target, &rect, tinted);
  }
  // Also true when the clipped rectangle is empty, since then nothing is left to draw.
  return true;
}

}  // namespace

void SoftwareQuadCache::draw(SDL_Surface* target, Texture& picture, const Vertex* quad,
                             QuadBlend blend) {
  // Premultiplied quads are particles: small, and moving every frame.
  if (isPremultiplied(blend)) {
    drawSoftwareQuad(target, picture.surface(), quad, blend);
    return;
  }
  if (fillPlainPatch(target, picture, quad, blend)) return;
  float minX = quad[0].x, minY = quad[0].y, maxX = quad[0].x, maxY = quad[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, quad[i].x);
    minY = std::min(minY, quad[i].y);
    maxX = std::max(maxX, quad[i].x);
    maxY = std::max(maxY, quad[i].y);
  }
  // With the margin of 2, a 62 x 62 quad gives 64 * 64 = 4096 and may be kept, while 61 x 61 gives
  // 3969 and is drawn afresh. The upper limit on each side also keeps rows and columns within the
  // 16-bit fields of Run.
  const long area = static_cast<long>(maxX - minX + 2) * static_cast<long>(maxY - minY + 2);
  if (area < kKeepFromPixels || maxX - minX > 4096 || maxY - minY > 4096) {
    drawSoftwareQuad(target, picture.surface(), quad, blend);
    return;
  }
  // Rounding down keeps the local corners from going negative: a left edge at -3.25 gives origin
  // -4 and corner 0.75. The origin is part of the key, so a quad shifted by a whole pixel is a
  // different one.
  Key key{&picture, static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), {}};
  for (int i = 0; i < 4; ++i) {
    key.corners[i][0] = quad[i].x - static_cast<float>(key.originX);
    key.corners[i][1] = quad[i].y - static_cast<float>(key.originY);
    key.corners[i][2] = quad[i].u;
    key.corners[i][3] = quad[i].v;
  }

  if (auto it = kept_.find(key); it != kept_.end()) {
    // This stamp is what spares the entry in endFrame().
    it->second->lastFrame = frame_;
    composite(target, *it->second, key.originX, key.originY, blend, quad[0]);
    return;
  }
  auto seen = seen_.find(key);
  // A quad last seen in frame 7 passes in frame 8 (7 + 1 < 8 is false) and goes on to be kept. An
  // identical second draw within one frame passes as well.
  if (seen == seen_.end() || seen->second + 1 < frame_) {
    seen_[key] = frame_;
    drawSoftwareQuad(target, picture.surface(), quad, blend);
    return;
  }
  // If the surface cannot be made below, the count starts over: the next frame records the quad
  // again and the one after it retries.
  seen_.erase(seen);

  // Drawn alike in the frame before: from now on it is composited from what is kept.
  auto kept = std::make_unique<Kept>();
  // The key compares the picture by address, so holding a reference stops another texture from
  // taking that address while the entry exists.
  kept->picture = Ref<Texture>(&picture);
  kept->image = SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(std::ceil(maxX)) - key.originX + 1,
      static_cast<int>(std::ceil(maxY)) - key.originY + 1, 32, SDL_PIXELFORMAT_RGBA32);
  if (!kept->image) {
    drawSoftwareQuad(target, picture.surface(), quad, blend);
    return;
  }
  Vertex local[4];
  for (int i = 0; i < 4; ++i) {
    local[i] = quad[i];
    local[i].x = key.corners[i][0];
    local[i].y = key.corners[i][1];
    local[i].r = local[i].g = local[i].b = local[i].a = 255;  // the tint goes on when composited
  }
  // Pixels outside the quad stay transparent and are never written back.
  drawSoftwareQuad(kept->image, picture.surface(), local, QuadBlend::None);
  // Runs are read from the alpha just drawn, so this has to come after the rasterising and before
  // the first composite.
  makeRuns(*kept);
  kept->lastFrame = frame_;
  composite(target, *kept, key.originX, key.originY, blend, quad[0]);
  kept_.emplace(key, std::move(kept));
}

// Splits each row into stretches of equal treatment and leaves out clear pixels. Alphas 0, 255,
// 255, 128, 0 give an opaque run at column 1 of length 2 and a blended run at column 3 of length
// 1.
void SoftwareQuadCache::makeRuns(Kept& kept) {
  const SDL_Surface* image = kept.image;
  for (int y = 0; y < image->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch);
    int x = 0;
    while (x < image->w) {
      const std::uint32_t a = pixels::alphaOf(row[x]);
      if (a == 0) {
        ++x;
        continue;
      }
      const bool opaque = a == 255;
      const int first = x;
      while (x < image->w && pixels::alphaOf(row[x]) != 0 &&
             (pixels::alphaOf(row[x]) == 255) == opaque)
        ++x;
      kept.runs.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(first),
                           static_cast<std::uint16_t>(x - first), opaque});
    }
  }
}

void SoftwareQuadCache::composite(SDL_Surface* target, const Kept& kept, int originX, int originY,
                                  QuadBlend blend, const Vertex& tint) const {
  using namespace pixels;
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  const auto r = static_cast<std::uint16_t>(weight(tint.r)),
             g = static_cast<std::uint16_t>(weight(tint.g)),
             b = static_cast<std::uint16_t>(weight(tint.b)),
             a = static_cast<std::uint16_t>(weight(tint.a));
  const Lanes tintLanes{r, g, b, a, r, g, b, a};
  const SDL_Surface* image = kept.image;
  for (const Run& run : kept.runs) {
    const int y = originY + run.row;
    if (y < 0 || y >= target->h) continue;
    // The kept image also covers parts of the quad outside the target, so clipping happens here.
    // With origin -5, a run at column 2 of length 10 becomes target pixels 0 to 6, read from image
    // column 5 onwards.
    const int first = std::max<int>(originX + run.first, 0);
    const int end = std::min<int>(originX + run.first + run.count, target->w);
    if (end <= first) continue;
    const auto* in = reinterpret_cast<const std::uint32_t*>(
                         static_cast<const std::uint8_t*>(image->pixels) + run.row * image->pitch) +
                     (first - originX);
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                 y * target->pitch) +
                first;
    const int count = end - first;
    // Opaque and untinted: the kept pixels are what the frame gets.
    if (plain && blend != QuadBlend::Additive && (run.opaque || blend == QuadBlend::None)) {
      std::memcpy(out, in, static_cast<std::size_t>(count) * 4);
      continue;
    }
    for (int i = 0; i < count; i += 2) {
      // An odd last pixel is paired with itself, so neither buffer is read past the run, and only
      // one pixel is stored.
      const int n = i + 1 < count ? 2 : 1;
      Lanes p = widen(in[i], in[i + n - 1]);
      if (!plain) p = (p * tintLanes) >> 8;
      const Lanes dst = widen(out[i], out[i + n - 1]);
      // The last case is Additive alone, because draw() sends the premultiplied modes elsewhere.
      const Lanes result = blend == QuadBlend::None     ? p
                           : blend == QuadBlend::Normal ? over(dst, p)
                                                        : added(dst, p);
      narrowTo(result, out + i, n);
    }
  }
}

void SoftwareQuadCache::clear() {
  for (auto& [key, kept] : kept_) SDL_FreeSurface(kept->image);
  kept_.clear();
  // The sightings go too, so a still quad is drawn afresh once more before it is kept again.
  seen_.clear();
}

void SoftwareQuadCache::endFrame() {
  for (auto it = kept_.begin(); it != kept_.end();) {
    if (it->second->lastFrame != frame_) {
      SDL_FreeSurface(it->second->image);
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }
  // A sighting from frame 7 survives the end of frame 7 and is dropped at the end of frame 8,
  // unless a draw has already turned it into a kept image.
  for (auto it = seen_.begin(); it != seen_.end();)
    it = it->second != frame_ ? seen_.erase(it) : std::next(it);
  // Advances only after both sweeps, which compare against the number of the frame just drawn.
  ++frame_;
}

}  // namespace eng
