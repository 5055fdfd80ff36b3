// A tiny bitmap font of our own for labels on the host's pictures (the contact sheet): digits,
// letters, and a few signs, each 5 pixels wide on 8 rows (the last for descenders). No font file
// to find or ship.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace desktop {

struct BitmapFont {
  static constexpr int kGlyphWidth = 5;
  static constexpr int kGlyphHeight = 8;
  // One column of space after each glyph.
  static constexpr int kAdvance = kGlyphWidth + 1;

  // A glyph's rows, top first; bit 4 is the leftmost pixel. A character without a glyph of its
  // own is drawn as '?'.
  using Glyph = std::array<std::uint8_t, kGlyphHeight>;
  static const Glyph& glyph(char c);
  static bool hasGlyph(char c);

  // The text's width in pixels, each font pixel drawn as scale × scale.
  static int textWidth(std::string_view text, int scale);

  // Calls `pixel` for every pixel the text lights, at (x, y) from its top-left corner, each
  // font pixel drawn as scale × scale. Stops before the glyph that would pass `maxWidth`.
  static void forEachPixel(std::string_view text, int scale, int maxWidth,
                           const std::function<void(int x, int y)>& pixel);
};

}  // namespace desktop
