// Draws textured quads straight into an RGBA surface in memory: the headless frame's own
// rasteriser. SDL's software renderer samples rotated pictures texel by texel through a generic
// triangle filler and stretches every scaled blit through scratch surfaces; ours walks each quad
// once, row by row, with bilinear filtering as a GPU samples, so what the headless frame shows
// matches the window's look and costs a fraction of the time.
//
// A quad is a parallelogram (an affine image of the picture's rectangle) with one tint and
// opacity on all four corners. Pixels whose centre lies inside it are drawn; texels are
// sampled at the pixel centre, clamped to the picture's edges. Blending is SDL's on straight
// alpha: normal (src·a + dst·(1−a)), additive (src·a + dst), or none for opaque pictures; and
// for pictures whose colour is premultiplied by their alpha (Texture::premultiplied), the
// premultiplied modes (src + dst·(1−a), src + dst), in which a tint's alpha of 0 still adds light.
#pragma once

#include <cstdint>

#include "engine/render/quad_blend.hpp"
#include "engine/render/render_queue.hpp"

struct SDL_Surface;

namespace eng {

// False when the quad is not a parallelogram or its corners differ in colour: the caller draws
// it another way.
bool canDrawSoftwareQuad(const Vertex* quad);

// Draws one quad of `picture` (RGBA32) into `target` (RGBA32), clipped to the target.
void drawSoftwareQuad(SDL_Surface* target, const SDL_Surface* picture, const Vertex* quad, QuadBlend blend);

}  // namespace eng
