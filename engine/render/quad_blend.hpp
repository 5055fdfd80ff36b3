// How a batch of the render queue goes onto the frame, and the one table of blend factors every
// backend draws it with: SDL's renderer composes its blend modes from the table, the GLES
// backend sets the same factors, and the headless rasteriser does that arithmetic itself
// (pixel_blend.hpp).
#pragma once

#include <vector>

#include "engine/render/render_queue.hpp"

namespace eng {

enum class QuadBlend : int { None, Normal, Additive, Premultiplied, PremultipliedAdditive };

inline bool isPremultiplied(QuadBlend blend) {
  return blend == QuadBlend::Premultiplied || blend == QuadBlend::PremultipliedAdditive;
}

// GL's factors: frame = source·srcFactor + frame·dstFactor, colour and alpha each on its own.
enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha };

struct BlendFactors {
  BlendFactor srcColour, dstColour, srcAlpha, dstAlpha;
};

// The additive modes keep the frame's alpha, as SDL's own additive mode does; the normal ones
// add coverage (a + frame·(1 − a)), so an opaque frame stays opaque under every mode.
inline constexpr BlendFactors kBlendFactors[] = {
    /* None */ {BlendFactor::One, BlendFactor::Zero, BlendFactor::One, BlendFactor::Zero},
    /* Normal */
    {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
    /* Additive */ {BlendFactor::SrcAlpha, BlendFactor::One, BlendFactor::Zero, BlendFactor::One},
    /* Premultiplied */
    {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
    /* PremultipliedAdditive */ {BlendFactor::One, BlendFactor::One, BlendFactor::Zero, BlendFactor::One},
};

inline const BlendFactors& blendFactors(QuadBlend blend) { return kBlendFactors[static_cast<int>(blend)]; }

// The blending a batch needs: its node's mode, or none at all when an opaque picture is drawn
// fully opaque (in software that is the bulk of a frame; on a GPU it saves the frame's read).
QuadBlend quadBlendFor(const RenderQueue::Command& command, const std::vector<Vertex>& vertices);

// A plain colour over the frame: opaque covers, anything else blends normally.
inline QuadBlend fillBlendFor(std::uint8_t alpha) { return alpha == 255 ? QuadBlend::None : QuadBlend::Normal; }

}  // namespace eng
