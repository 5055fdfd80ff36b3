#include "engine/render/texture_header.hpp"

#include <SDL2/SDL_rwops.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>

namespace eng {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Reads `n` bytes at `at`; false when the data is shorter.
bool readAt(SDL_RWops* source, Sint64 at, unsigned char* out, size_t n) {
  return SDL_RWseek(source, at, RW_SEEK_SET) == at && SDL_RWread(source, out, 1, n) == n;
}

}  // namespace

std::optional<PixelSize> readTiffSize(SDL_RWops* source) {
  const Sint64 start = SDL_RWtell(source);
  if (start < 0) return std::nullopt;
  struct Restore {
    SDL_RWops* source;
    Sint64 start;
    ~Restore() { SDL_RWseek(source, start, RW_SEEK_SET); }
  } restore{source, start};

  unsigned char header[8];
  if (!readAt(source, start, header, sizeof header)) return std::nullopt;
  const bool little = header[0] == 'I' && header[1] == 'I';
  if (!little && !(header[0] == 'M' && header[1] == 'M')) return std::nullopt;
  auto u16 = [little](const unsigned char* p) {
    return static_cast<std::uint32_t>(little ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
  };
  auto u32 = [little](const unsigned char* p) {
    return little ? std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24
                  : bigEndian32(p);
  };
  if (u16(header + 2) != 42) return std::nullopt;  // 43 is BigTIFF: checked once decoded
  const Sint64 directory = start + u32(header + 4);
  unsigned char count[2];
  if (!readAt(source, directory, count, sizeof count)) return std::nullopt;
  const std::uint32_t entries = u16(count);
  std::optional<std::uint32_t> width, height;
  for (std::uint32_t i = 0; i < entries && !(width && height); ++i) {
    unsigned char entry[12];
    if (!readAt(source, directory + 2 + 12 * static_cast<Sint64>(i), entry, sizeof entry)) break;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2);
    if (tag != 256 && tag != 257) continue;
    // Readers take a size in any integer type: BYTE (1), SHORT (3) and LONG (4), signed or not
    // (6, 8, 9), each held at the start of the field. A size another way is not told.
    std::uint32_t value = 0;
    if (type == 1 || type == 6)
      value = entry[8];
    else if (type == 3 || type == 8)
      value = u16(entry + 8);
    else if (type == 4 || type == 9)
      value = u32(entry + 8);
    else
      return std::nullopt;
    if (tag == 256 && !width) width = value;
    if (tag == 257 && !height) height = value;
  }
  if (!width || !height) return std::nullopt;
  constexpr std::uint32_t kMost = std::numeric_limits<int>::max();
  return PixelSize{static_cast<int>(std::min(*width, kMost)), static_cast<int>(std::min(*height, kMost))};
}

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
