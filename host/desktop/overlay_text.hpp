// Text the host lays over the game's frame (the live-reload notice, the inspector), in its own
// bitmap font: each font pixel a small filled square.
#pragma once

#include <string_view>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"

namespace eng {
class Renderer;
}

namespace desktop {

// One line of text with its top-left corner at `at` (frame pixels, y down); returns its width.
float drawOverlayText(eng::Renderer& renderer, std::string_view text, eng::Vec2 at, int scale,
                      eng::Color4B colour);

// Lines of text on a dark panel with its bottom-left corner at `corner`; returns the panel.
eng::Rect drawOverlayPanel(eng::Renderer& renderer, std::string_view lines, eng::Vec2 corner,
                           int scale, eng::Color4B ink, eng::Color4B paper);

}  // namespace desktop
