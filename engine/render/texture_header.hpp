// What a picture file says about its size before any pixel is decoded, and the largest size the
// engine takes: 4096 on each side is what every phone GPU supports, and decoding a bigger
// picture could take gigabytes before it could be refused.
#pragma once

#include <optional>

struct SDL_RWops;

namespace eng {

inline constexpr int kMaxTextureSide = 4096;

struct PixelSize {
  int width = 0, height = 0;
};

inline bool exceedsTextureLimit(PixelSize size) {
  return size.width > kMaxTextureSide || size.height > kMaxTextureSide;
}

// The size in a PNG's header (its IHDR chunk); nothing when the data is not a PNG. Reads at most
// the first 24 bytes and seeks back to where it started.
std::optional<PixelSize> readPngSize(SDL_RWops* source);

// The size a TIFF's first image declares (tags ImageWidth and ImageLength of its first
// directory); nothing when the data is not a TIFF or does not say. Seeks back to where it
// started.
std::optional<PixelSize> readTiffSize(SDL_RWops* source);

}  // namespace eng
