/*
 * Draws text as small filled squares straight onto the renderer's frame. drawOverlayPanel splits
 * its text into lines, measures them, fills the background and then hands each line to
 * drawOverlayText. Coordinates are frame pixels with y growing downwards, and scale is the side of
 * one font pixel's square.
 */
#include "host/desktop/overlay_text.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "host/desktop/bitmap_font.hpp"

namespace desktop {
namespace {

constexpr int kPadding = 6;  // font pixels' worth of border, times the scale below
constexpr int kLineGap = 2;

// There is at least one line, even for empty text, and a final newline adds an empty one. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

float drawOverlayText(eng::Renderer& renderer, std::string_view text, eng::Vec2 at, int scale,
                      eng::Color4B colour) {
  const float s = static_cast<float>(scale);
  // The room left to the right edge, turned into font pixels below: a frame 1280 wide with text at
  // 1200 leaves 80, which is 40 at scale 2.
  const int width = static_cast<int>(renderer.frameSize().width - at.x);
  BitmapFont::forEachPixel(text, 1, width / std::max(scale, 1), [&](int x, int y) {
    renderer.fillRect({at.x + x * s, at.y + y * s, s, s}, colour);
  });
  // Measured from the text alone, whatever room the frame had.
  return static_cast<float>(BitmapFont::textWidth(text, scale));
}

eng::Rect drawOverlayPanel(eng::Renderer& renderer, std::string_view text, eng::Vec2 corner,
                           int scale, eng::Color4B ink, eng::Color4B paper) {
  const auto lines = splitLines(text);
  int widest = 0;
  for (std::string_view line : lines) widest = std::max(widest, BitmapFont::textWidth(line, scale));
  // At scale 2 this is 6 * 2 / 2 = 6 frame pixels on each side.
  const float pad = static_cast<float>(kPadding * scale / 2);
  const float lineHeight = static_cast<float>((BitmapFont::kGlyphHeight + kLineGap) * scale);
  const eng::Size frame = renderer.frameSize();
  // A line too long for the frame narrows the panel to end at the frame's right edge.
  const float width = std::min(static_cast<float>(widest) + 2 * pad, frame.width - corner.x);
  const float height = lineHeight * static_cast<float>(lines.size()) + 2 * pad;
  // With y downwards, the top is the corner's y less the height, so more lines make the panel grow
  // upwards.
  const eng::Rect panel{corner.x, corner.y - height, width, height};
  // The background must come first, or it would cover the text.
  renderer.fillRect(panel, paper);
  float y = panel.origin.y + pad;
  for (std::string_view line : lines) {
    drawOverlayText(renderer, line, {panel.origin.x + pad, y}, scale, ink);
    y += lineHeight;
  }
  return panel;
}

}  // namespace desktop
