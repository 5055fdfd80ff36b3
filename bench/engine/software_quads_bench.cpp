// The headless rasteriser on one quad of 256 x 256 texels, a soft gradient with a transparent
// rim like our art: turned (filtered every pixel), as blitted (one texel a pixel), for each
// blending. Reported per pixel drawn.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/render/render_queue.hpp"
#include "engine/render/software_quads.hpp"

namespace {

// The target and the source picture, both 32 bits a pixel, made once per benchmark run and freed
// with the struct.
struct Surfaces {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  Surfaces() {
    SDL_FillRect(frame, nullptr, 0xFF402010u);
    auto* px = static_cast<std::uint32_t*>(picture->pixels);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // Distance from the centre counted along the axes, which gives a diamond: the centre has 0
        // and is opaque, a distance of 170 is half transparent, and the corner (0, 0) has 256 and
        // is fully transparent.
        const int d = std::abs(x - 128) + std::abs(y - 128);
        const std::uint32_t a = d > 180 ? 0 : d > 160 ? 128 : 255;
        // The pitch is in bytes, so it is divided by four to step in pixels.
        px[y * (picture->pitch / 4) + x] = (a << 24) | (static_cast<std::uint32_t>(y) << 8) | static_cast<std::uint32_t>(x);
      }
  }
  ~Surfaces() {
    SDL_FreeSurface(frame);
    SDL_FreeSurface(picture);
  }
};

// Puts a square around the middle of the frame. c and s already include the half side of 128 times
// the scale, so each corner is a plain rotation of a unit corner: unturned at scale 1, the first
// one lands at (512.25, 488.25).
void quadAt(eng::Vertex (&q)[4], float degrees, float scale, std::uint8_t alpha) {
  const float c = std::cos(degrees * 3.14159265f / 180) * 128 * scale, s = std::sin(degrees * 3.14159265f / 180) * 128 * scale;
  const float cx = 640.25f, cy = 360.25f;
  const float corner[4][4] = {{-1, 1, 0, 1}, {1, 1, 1, 1}, {1, -1, 1, 0}, {-1, -1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const float x = corner[i][0], y = corner[i][1];
    q[i] = {cx + x * c - y * s, cy + x * s + y * c, 255, 255, 255, alpha, corner[i][2], corner[i][3]};
  }
}

void BM_SoftwareQuad(benchmark::State& state) {
  Surfaces s;
  eng::Vertex q[4];
  const bool turned = state.range(0) != 0;
  const auto blend = static_cast<eng::QuadBlend>(state.range(1));
  if (turned)
    quadAt(q, 30.f, 1.3f, 200);
  else
    quadAt(q, 0.f, 1.f, 255);
  for (auto _ : state) eng::drawSoftwareQuad(s.frame, s.picture, q, blend);
  // The quad's full area, transparent rim included. Even turned and enlarged it fits inside the
  // 1280 x 720 frame, so nothing is clipped off this count.
  const double pixels = turned ? 256.0 * 256 * 1.3 * 1.3 : 256.0 * 256;
  state.counters["pixels"] = benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftwareQuad)
    ->ArgNames({"turned", "blend"})
    ->Args({1, static_cast<int>(eng::QuadBlend::Normal)})
    ->Args({1, static_cast<int>(eng::QuadBlend::Additive)})
    ->Args({1, static_cast<int>(eng::QuadBlend::None)})
    ->Args({0, static_cast<int>(eng::QuadBlend::Normal)});

}  // namespace
