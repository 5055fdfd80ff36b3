#include "engine/render/texture_header.hpp"

#include <SDL2/SDL_rwops.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::optional<PixelSize> readPngSize(SDL_RWops* source) {
  // The 8-byte signature, then IHDR always first: length, "IHDR", width, height.
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char header[24];
  const Sint64 start = SDL_RWtell(source);
  if (start < 0) return std::nullopt;
  const size_t got = SDL_RWread(source, header, 1, sizeof header);
  SDL_RWseek(source, start, RW_SEEK_SET);
  if (got != sizeof header || std::memcmp(header, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(header + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  // PNG sizes are at most 2^31 - 1; a bigger one is a broken file, and exceeds the limit anyway.
  constexpr std::uint32_t kMost = std::numeric_limits<int>::max();
  const std::uint32_t w = bigEndian32(header + 16), h = bigEndian32(header + 20);
  return PixelSize{static_cast<int>(w > kMost ? kMost : w),
                   static_cast<int>(h > kMost ? kMost : h)};
}

}  // namespace eng
