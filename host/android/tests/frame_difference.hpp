// Frames as bytes, and how far apart two frames of the same size are, as the tests judge a GLES
// frame against the headless rasteriser's: the root mean square of the colour channels'
// differences in percent of full scale (alpha left out: both frames are opaque), and the largest
// single difference.
#pragma once

#include <SDL2/SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bellhop::testing_egl {

struct FrameDifference {
  double rmsePercent = 0;
  int largest = 0;
};

// Both RGBA, top row first, the same size.
inline FrameDifference differenceOf(const std::uint8_t* a, const std::uint8_t* b, std::size_t pixels) {
  double sum = 0;
  int largest = 0;
  for (std::size_t i = 0; i < pixels * 4; ++i) {
    if (i % 4 == 3) continue;
    const int d = std::abs(int(a[i]) - int(b[i]));
    sum += double(d) * d;
    if (d > largest) largest = d;
  }
  return {100.0 * std::sqrt(sum / (3.0 * double(pixels))) / 255.0, largest};
}

inline FrameDifference differenceOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return {100.0, 255};
  return differenceOf(a.data(), b.data(), a.size() / 4);
}

// An RGBA32 surface's pixels, top row first, without row padding; the surface is freed. Empty
// for null.
inline std::vector<std::uint8_t> bytesOf(SDL_Surface* s) {
  std::vector<std::uint8_t> out;
  if (!s) return out;
  out.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out[static_cast<std::size_t>(y) * s->w * 4], static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace bellhop::testing_egl
