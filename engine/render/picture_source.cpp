/*
 * Answers size queries by reading the first bytes of a PNG, without decoding it. A name is
 * resolved to a path, its header checked, and a good size remembered, so later queries for that
 * name skip the disk.
 */
#include "engine/render/picture_source.hpp"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"

namespace eng {
namespace {
// Bytes 0, 0, 3, 192 give 3 * 256 + 192 = 960. Widening before the shift keeps a high top byte out
// of the sign bit.
std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Width and height from the IHDR chunk, which a valid PNG always has first.
std::optional<Size> readPngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // 8 signature bytes, 4 of chunk length, 4 of chunk type, then 4 each for width and height; a
  // shorter file fails the read.
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return std::nullopt;
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  return Size{static_cast<float>(bigEndian32(&head[16])), static_cast<float>(bigEndian32(&head[20]))};
}
}  // namespace

std::optional<Size> PngHeaderPictureSource::sizeOf(std::string_view picture) {
  std::string key(picture);
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  const std::string path = files_.fullPathFor(picture);
  std::optional<Size> size = path.empty() ? std::nullopt : readPngSize(path);
  if (!size) {
    // Failures are logged once but not cached as sizes, so a file that appears later is still
    // found.
    if (reported_.insert(key).second)
      log(path.empty() ? "missing picture: %s" : "unreadable picture: %s", key.c_str());
    return std::nullopt;
  }
  known_.emplace(std::move(key), *size);
  return size;
}

}  // namespace eng
