// Straight-alpha RGBA32 pixel arithmetic shared by the headless rasteriser and its cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng::pixels {

// RGBA32 in memory is R, G, B, A bytes: as a little-endian word R is the low byte. Two channels
// share a word in the "lanes" 0x00FF00FF (R and B) and, shifted down by 8, (G and A).
constexpr std::uint32_t kLanes = 0x00FF00FFu;

inline std::uint32_t alphaOf(std::uint32_t p) { return p >> 24; }

// Mixes a and b, w/256 of b (w in 0..256).
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t rb = (((a & kLanes) * (256 - w) + (b & kLanes) * w) >> 8) & kLanes;
  const std::uint32_t ga = ((((a >> 8) & kLanes) * (256 - w) + ((b >> 8) & kLanes) * w) >> 8) & kLanes;
  return rb | (ga << 8);
}

// x / 255 rounded, for x up to 255 · 255: an opaque frame stays opaque under blending.
inline std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// 0..255 to 0..256, so that x * weight >> 8 keeps 255 at 255.
inline std::uint32_t weight(std::uint32_t v) { return v + (v >> 7); }

struct Tint {
  std::uint32_t r, g, b, a;  // weights 0..256
  bool plain;                // white and fully opaque: nothing to apply
};

inline std::uint32_t applyTint(std::uint32_t p, const Tint& t) {
  if (t.plain) return p;
  const std::uint32_t r = ((p & 0xFF) * t.r) >> 8, g = (((p >> 8) & 0xFF) * t.g) >> 8,
                      b = (((p >> 16) & 0xFF) * t.b) >> 8, a = ((p >> 24) * t.a) >> 8;
  return r | (g << 8) | (b << 16) | (a << 24);
}

inline void blendOver(std::uint32_t& dst, std::uint32_t src) {
  const std::uint32_t a = alphaOf(src);
  if (a == 0) return;
  if (a == 255) {
    dst = src;
    return;
  }
  const std::uint32_t w = weight(a);
  const std::uint32_t outA = a + div255(alphaOf(dst) * (255 - a));
  dst = (mix(dst, src, w) & 0x00FFFFFFu) | (outA << 24);
}

inline void blendAdd(std::uint32_t& dst, std::uint32_t src) {
  const std::uint32_t w = weight(alphaOf(src));
  if (w == 0) return;
  auto channel = [&](int shift) {
    const std::uint32_t sum = ((dst >> shift) & 0xFF) + ((((src >> shift) & 0xFF) * w) >> 8);
    return std::min<std::uint32_t>(sum, 255) << shift;
  };
  dst = channel(0) | channel(8) | channel(16) | (dst & 0xFF000000u);
}

// Premultiplied blending of a premultiplied, tinted src: src + dst·(1 − a), saturated.
inline void blendPremultiplied(std::uint32_t& dst, std::uint32_t src) {
  const std::uint32_t keep = 255 - alphaOf(src);
  auto channel = [&](int shift) {
    const std::uint32_t sum = ((src >> shift) & 0xFF) + div255(((dst >> shift) & 0xFF) * keep);
    return std::min<std::uint32_t>(sum, 255) << shift;
  };
  dst = channel(0) | channel(8) | channel(16) | channel(24);
}

// Premultiplied additive blending: src + dst, saturated; the alpha stays.
inline void blendPremultipliedAdd(std::uint32_t& dst, std::uint32_t src) {
  auto channel = [&](int shift) {
    return std::min<std::uint32_t>(((dst >> shift) & 0xFF) + ((src >> shift) & 0xFF), 255) << shift;
  };
  dst = channel(0) | channel(8) | channel(16) | (dst & 0xFF000000u);
}

// Two pixels, R G B A R G B A, 0..255 each in a 16-bit lane: products of a channel and a
// weight (0..256) fit a lane, so filtering and blending work on all eight at once.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(8)));
constexpr Lanes kAlphaLanes{0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};

inline Lanes widen(std::uint32_t first, std::uint32_t second) {
  const std::uint64_t both = first | (static_cast<std::uint64_t>(second) << 32);
  Bytes bytes;
  std::memcpy(&bytes, &both, sizeof bytes);
  return __builtin_convertvector(bytes, Lanes);
}

inline void narrowTo(Lanes lanes, std::uint32_t* out, int pixels) {
  const Bytes bytes = __builtin_convertvector(lanes, Bytes);
  // Constant sizes, so that each store is one instruction.
  if (pixels == 2)
    std::memcpy(out, &bytes, 8);
  else
    std::memcpy(out, &bytes, 4);
}

// Each pixel's alpha as a weight 0..256 in all four of its lanes.
inline Lanes alphaWeights(Lanes p) {
  const Lanes a = __builtin_shufflevector(p, p, 3, 3, 3, 3, 7, 7, 7, 7);
  return a + (a >> 7);
}

// Normal blending of p over dst, as blendOver does for one pixel.
inline Lanes over(Lanes dst, Lanes p) {
  const Lanes w = alphaWeights(p);
  const Lanes colour = (dst * (256 - w) + p * w) >> 8;
  const Lanes a = __builtin_shufflevector(p, p, 3, 3, 3, 3, 7, 7, 7, 7);
  const Lanes below = dst * (255 - a);
  const Lanes kept = (below + 1 + (below >> 8)) >> 8;
  return (colour & ~kAlphaLanes) | ((p + kept) & kAlphaLanes);
}

// Additive blending, as blendAdd does: the colour saturates, the alpha stays.
inline Lanes added(Lanes dst, Lanes p) {
  Lanes sum = dst + ((p * alphaWeights(p)) >> 8);
  sum = sum > 255 ? Lanes{} + 255 : sum;
  return (sum & ~kAlphaLanes) | (dst & kAlphaLanes);
}

// Premultiplied blending, as blendPremultiplied does for one pixel.
inline Lanes premultipliedOver(Lanes dst, Lanes p) {
  const Lanes a = __builtin_shufflevector(p, p, 3, 3, 3, 3, 7, 7, 7, 7);
  const Lanes below = dst * (255 - a);
  const Lanes sum = p + ((below + 1 + (below >> 8)) >> 8);
  return sum > 255 ? Lanes{} + 255 : sum;
}

// Premultiplied additive blending, as blendPremultipliedAdd does.
inline Lanes premultipliedAdded(Lanes dst, Lanes p) {
  Lanes sum = dst + p;
  sum = sum > 255 ? Lanes{} + 255 : sum;
  return (sum & ~kAlphaLanes) | (dst & kAlphaLanes);
}

}  // namespace eng::pixels
