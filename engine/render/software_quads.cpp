#include "engine/render/software_quads.hpp"

#include "engine/render/pixel_blend.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
using namespace pixels;
namespace {

// Bilinear filtering of a 2 × 2 block of texels, each row's two side by side, at fractions
// (fx, fy) of 256: the result in lanes 0-3.
inline Lanes filterBlock(Bytes top, Bytes bottom, std::uint32_t U, std::uint32_t V) {
  const auto fx = static_cast<std::uint16_t>((U >> 8) & 0xFF), fy = static_cast<std::uint16_t>((V >> 8) & 0xFF);
  const auto gx = static_cast<std::uint16_t>(256 - fx), gy = static_cast<std::uint16_t>(256 - fy);
  const Lanes wx{gx, gx, gx, gx, fx, fx, fx, fx};
  const Lanes upper = __builtin_convertvector(top, Lanes) * wx, lower = __builtin_convertvector(bottom, Lanes) * wx;
  // (left, right) products of both rows, summed: the upper row's colour, then the lower's.
  const Lanes rows = (__builtin_shufflevector(upper, lower, 0, 1, 2, 3, 8, 9, 10, 11) +
                      __builtin_shufflevector(upper, lower, 4, 5, 6, 7, 12, 13, 14, 15)) >> 8;
  const Lanes wy{gy, gy, gy, gy, fy, fy, fy, fy};
  const Lanes weighted = rows * wy;
  return (weighted + __builtin_shufflevector(weighted, weighted, 4, 5, 6, 7, 0, 1, 2, 3)) >> 8;
}

// The sample at (U, V) (16.16 texel coordinates) when its whole block lies in the picture.
inline Lanes filterInside(const std::uint8_t* texels, int pitch, std::int32_t U, std::int32_t V) {
  const std::uint8_t* at = texels + (V >> 16) * pitch + (U >> 16) * 4;
  Bytes top, bottom;
  std::memcpy(&top, at, sizeof top);
  std::memcpy(&bottom, at + pitch, sizeof bottom);
  return filterBlock(top, bottom, static_cast<std::uint32_t>(U), static_cast<std::uint32_t>(V));
}

// The sample at the picture's rim: texels beyond the edge repeat the edge's.
inline Lanes filterAtRim(const std::uint8_t* texels, int pitch, int w, int h, std::int32_t U, std::int32_t V) {
  const int x0 = std::clamp(U >> 16, 0, w - 1), x1 = std::clamp((U >> 16) + 1, 0, w - 1);
  const int y0 = std::clamp(V >> 16, 0, h - 1), y1 = std::clamp((V >> 16) + 1, 0, h - 1);
  const auto* r0 = reinterpret_cast<const std::uint32_t*>(texels + y0 * pitch);
  const auto* r1 = reinterpret_cast<const std::uint32_t*>(texels + y1 * pitch);
  const std::uint64_t top = r0[x0] | (static_cast<std::uint64_t>(r0[x1]) << 32);
  const std::uint64_t bottom = r1[x0] | (static_cast<std::uint64_t>(r1[x1]) << 32);
  Bytes t, b;
  std::memcpy(&t, &top, sizeof t);
  std::memcpy(&b, &bottom, sizeof b);
  return filterBlock(t, b, static_cast<std::uint32_t>(U), static_cast<std::uint32_t>(V));
}

template <QuadBlend Blend>
inline Lanes blendLanes(Lanes dst, Lanes p) {
  switch (Blend) {
    case QuadBlend::None: return p;
    case QuadBlend::Normal: return over(dst, p);
    case QuadBlend::Additive: return added(dst, p);
    case QuadBlend::Premultiplied: return premultipliedOver(dst, p);
    case QuadBlend::PremultipliedAdditive: return premultipliedAdded(dst, p);
  }
  return p;
}

struct Run {
  const std::uint8_t* texels;
  int pitch, width, height;
  std::int32_t dU, dV;
  bool plainTint;
  Lanes tint;
};

// Pixels [first, end) of a row, the first sampled at (U, V): two at a time, every channel of
// both in one vector; a last odd pixel goes with a copy of itself and only it is stored.
template <bool Inside, QuadBlend Blend>
inline void drawRun(const Run& r, std::uint32_t* out, int first, int end, std::int32_t U, std::int32_t V) {
  auto sample = [&r](std::int32_t u, std::int32_t v) {
    if constexpr (Inside)
      return filterInside(r.texels, r.pitch, u, v);
    else
      return filterAtRim(r.texels, r.pitch, r.width, r.height, u, v);
  };
  for (int i = first; i < end; i += 2, U += 2 * r.dU, V += 2 * r.dV) {
    const bool pair = i + 1 < end;
    const Lanes a = sample(U, V);
    const Lanes b = pair ? sample(U + r.dU, V + r.dV) : a;
    Lanes p = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    // Nothing to draw where the picture is clear.
    if (Blend != QuadBlend::None && p[3] == 0 && p[7] == 0) continue;
    if (!r.plainTint) p = (p * r.tint) >> 8;
    const Lanes dst = widen(out[i], pair ? out[i + 1] : out[i]);
    narrowTo(blendLanes<Blend>(dst, p), out + i, pair ? 2 : 1);
  }
}

// A row's pixels [0, count): the rim, the inside [inner0, inner1), the rim again, each stretch a
// loop of its own, with the blending fixed for the whole row.
template <QuadBlend Blend>
inline void drawRow(const Run& run, std::uint32_t* out, int count, int inner0, int inner1, std::int32_t U,
                    std::int32_t V) {
  drawRun<false, Blend>(run, out, 0, inner0, U, V);
  drawRun<true, Blend>(run, out, inner0, inner1, U + run.dU * inner0, V + run.dV * inner0);
  drawRun<false, Blend>(run, out, inner1, count, U + run.dU * inner1, V + run.dV * inner1);
}

// Narrows [first, end) to the steps i where 0 <= start + step·i < limit.
inline void innerSpan(std::int64_t start, std::int64_t step, std::int64_t limit, int& first, int& end) {
  auto inside = [&](int i) {
    const std::int64_t v = start + step * i;
    return v >= 0 && v < limit;
  };
  if (step == 0) {
    if (!inside(0)) end = first;
    return;
  }
  double lo = static_cast<double>(-start) / static_cast<double>(step);
  double hi = static_cast<double>(limit - start) / static_cast<double>(step);
  if (step < 0) std::swap(lo, hi);
  int a = std::max(first, static_cast<int>(std::max(-1.0, std::min(1e9, std::ceil(lo)))) - 1);
  int b = std::min(end, static_cast<int>(std::max(-1.0, std::min(1e9, std::floor(hi)))) + 2);
  // The rounding above is within a step; settle it exactly.
  while (a < b && !inside(a)) ++a;
  while (b > a && !inside(b - 1)) --b;
  // Empty, or within the [first, end) it was given.
  if (b <= a || a >= end || b <= first) {
    end = first;
    return;
  }
  first = std::max(first, a);
  end = std::min(end, b);
}

// The constraint 0 <= a + b·x < 1 narrows [lo, hi).
inline void narrow(double a, double b, double& lo, double& hi) {
  if (b > 0) {
    lo = std::max(lo, -a / b);
    hi = std::min(hi, (1 - a) / b);
  } else if (b < 0) {
    lo = std::max(lo, (1 - a) / b);
    hi = std::min(hi, -a / b);
  } else if (a < 0 || a >= 1) {
    hi = lo;
  }
}

}  // namespace

bool canDrawSoftwareQuad(const Vertex* q) {
  for (int i = 1; i < 4; ++i)
    if (q[i].r != q[0].r || q[i].g != q[0].g || q[i].b != q[0].b || q[i].a != q[0].a) return false;
  // Opposite corners meet: q2 = q1 + q3 - q0, in position and in texture.
  auto near = [](float a, float b, float scale) { return std::fabs(a - b) <= 1e-3f * std::max(1.f, scale); };
  const float span = std::fabs(q[1].x - q[0].x) + std::fabs(q[3].y - q[0].y) + std::fabs(q[1].y - q[0].y) +
                     std::fabs(q[3].x - q[0].x);
  return near(q[2].x, q[1].x + q[3].x - q[0].x, span) && near(q[2].y, q[1].y + q[3].y - q[0].y, span) &&
         near(q[2].u, q[1].u + q[3].u - q[0].u, 1) && near(q[2].v, q[1].v + q[3].v - q[0].v, 1);
}

void drawSoftwareQuad(SDL_Surface* target, const SDL_Surface* picture, const Vertex* q, QuadBlend blend) {
  // Frame point p = q0 + s·(q1 − q0) + t·(q3 − q0); the quad is 0 <= s, t < 1.
  const double ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;
  const double bx = q[3].x - q[0].x, by = q[3].y - q[0].y;
  const double det = ax * by - ay * bx;
  if (std::fabs(det) < 1e-9) return;
  const double sx = by / det, sy = -bx / det, s0 = -(q[0].x * by - q[0].y * bx) / det;
  const double tx = -ay / det, ty = ax / det, t0 = -(ax * q[0].y - ay * q[0].x) / det;

  // Texel coordinates (centres at .5) as functions of s and t, then of the frame point.
  const int tw = picture->w, th = picture->h;
  const double uS = (q[1].u - q[0].u) * tw, uT = (q[3].u - q[0].u) * tw, u0 = q[0].u * tw - 0.5;
  const double vS = (q[1].v - q[0].v) * th, vT = (q[3].v - q[0].v) * th, v0 = q[0].v * th - 0.5;
  const double ux = uS * sx + uT * tx, uy = uS * sy + uT * ty, uc = u0 + uS * s0 + uT * t0;
  const double vx = vS * sx + vT * tx, vy = vS * sy + vT * ty, vc = v0 + vS * s0 + vT * t0;

  const Tint tint{weight(q[0].r), weight(q[0].g), weight(q[0].b), weight(q[0].a),
                  q[0].r == 255 && q[0].g == 255 && q[0].b == 255 && q[0].a == 255};
  const Lanes tintLanes{static_cast<std::uint16_t>(tint.r), static_cast<std::uint16_t>(tint.g),
                        static_cast<std::uint16_t>(tint.b), static_cast<std::uint16_t>(tint.a),
                        static_cast<std::uint16_t>(tint.r), static_cast<std::uint16_t>(tint.g),
                        static_cast<std::uint16_t>(tint.b), static_cast<std::uint16_t>(tint.a)};
  // A tint's alpha of 0 hides the quad, except in the premultiplied modes, where it still adds light.
  if (tint.a == 0 && (blend == QuadBlend::Normal || blend == QuadBlend::Additive)) return;

  float minY = q[0].y, maxY = q[0].y;
  for (int i = 1; i < 4; ++i) {
    minY = std::min(minY, q[i].y);
    maxY = std::max(maxY, q[i].y);
  }
  const int rowFirst = std::max(0, static_cast<int>(std::floor(minY)));
  const int rowEnd = std::min(target->h, static_cast<int>(std::ceil(maxY)) + 1);

  // On the texel grid exactly (one texel a pixel, centres on centres): no filtering needed.
  constexpr double kOnGrid = 1.0 / 512;
  auto whole = [&](double v) { return std::fabs(v - std::round(v)) < kOnGrid; };
  const bool unfiltered = std::fabs(ux - 1) < 1e-6 && std::fabs(vy - 1) < 1e-6 && std::fabs(uy) < 1e-6 &&
                          std::fabs(vx) < 1e-6 && whole(uc + ux * 0.5) && whole(vc + vy * 0.5);

  const auto* texels = static_cast<const std::uint8_t*>(picture->pixels);
  const int texPitch = picture->pitch;
  auto* frame = static_cast<std::uint8_t*>(target->pixels);
  constexpr double kFixed = 65536.0;
  const std::int32_t dU = static_cast<std::int32_t>(std::lround(ux * kFixed));
  const std::int32_t dV = static_cast<std::int32_t>(std::lround(vx * kFixed));

  for (int y = rowFirst; y < rowEnd; ++y) {
    const double yc = y + 0.5;
    double lo = 0.5, hi = target->w + 0.5;  // pixel centres x + 0.5 for x in [0, w)
    narrow(s0 + sy * yc, sx, lo, hi);
    narrow(t0 + ty * yc, tx, lo, hi);
    if (hi <= lo) continue;
    const int xFirst = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    const int xEnd = std::min(target->w, static_cast<int>(std::ceil(hi - 0.5)));
    if (xEnd <= xFirst) continue;
    const double xc = xFirst + 0.5;
    auto* out = reinterpret_cast<std::uint32_t*>(frame + y * target->pitch) + xFirst;
    const int count = xEnd - xFirst;

    if (unfiltered) {
      const int col = static_cast<int>(std::lround(uc + ux * xc + uy * yc));
      const int row = std::clamp(static_cast<int>(std::lround(vc + vx * xc + vy * yc)), 0, th - 1);
      const auto* in = reinterpret_cast<const std::uint32_t*>(texels + row * texPitch);
      for (int i = 0; i < count; ++i) {
        const std::uint32_t p = applyTint(in[std::clamp(col + i, 0, tw - 1)], tint);
        switch (blend) {
          case QuadBlend::None: out[i] = p; break;
          case QuadBlend::Normal: blendOver(out[i], p); break;
          case QuadBlend::Additive: blendAdd(out[i], p); break;
          case QuadBlend::Premultiplied: blendPremultiplied(out[i], p); break;
          case QuadBlend::PremultipliedAdditive: blendPremultipliedAdd(out[i], p); break;
        }
      }
      continue;
    }

    std::int32_t U = static_cast<std::int32_t>(std::lround((uc + ux * xc + uy * yc) * kFixed));
    std::int32_t V = static_cast<std::int32_t>(std::lround((vc + vx * xc + vy * yc) * kFixed));
    // Samples move linearly along the row; those in [innerFirst, innerEnd) have all four
    // texels inside the picture and need no clamping (the rest lie at the picture's rim).
    int innerFirst = 0, innerEnd = count;
    innerSpan(U, dU, static_cast<std::int64_t>(tw - 1) << 16, innerFirst, innerEnd);
    innerSpan(V, dV, static_cast<std::int64_t>(th - 1) << 16, innerFirst, innerEnd);
    const Run run{texels, texPitch, tw, th, dU, dV, tint.plain, tintLanes};
    const int inner0 = std::clamp(innerFirst, 0, count), inner1 = std::clamp(innerEnd, inner0, count);
    switch (blend) {
      case QuadBlend::None: drawRow<QuadBlend::None>(run, out, count, inner0, inner1, U, V); break;
      case QuadBlend::Normal: drawRow<QuadBlend::Normal>(run, out, count, inner0, inner1, U, V); break;
      case QuadBlend::Additive: drawRow<QuadBlend::Additive>(run, out, count, inner0, inner1, U, V); break;
      case QuadBlend::Premultiplied: drawRow<QuadBlend::Premultiplied>(run, out, count, inner0, inner1, U, V); break;
      case QuadBlend::PremultipliedAdditive:
        drawRow<QuadBlend::PremultipliedAdditive>(run, out, count, inner0, inner1, U, V);
        break;
    }
  }
}

}  // namespace eng
