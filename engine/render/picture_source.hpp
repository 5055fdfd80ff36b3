// Where sprites learn the size of their pictures. The default reads it from the PNG file's
// header; the renderer's texture cache takes over once pictures are decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/geometry.hpp"

namespace eng {

class FileUtils;

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture's size in points, or nothing when it cannot be found or read (logged once per
  // name).
  virtual std::optional<Size> sizeOf(std::string_view picture) = 0;
};

class PngHeaderPictureSource : public PictureSource {
 public:
  explicit PngHeaderPictureSource(const FileUtils& files) : files_(files) {}
  std::optional<Size> sizeOf(std::string_view picture) override;

 private:
  const FileUtils& files_;
  std::unordered_map<std::string, Size> known_;
  std::unordered_set<std::string> reported_;
};

}  // namespace eng
