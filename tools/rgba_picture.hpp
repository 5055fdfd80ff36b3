// A PNG read whole as 8-bit RGBA rows (libpng's simplified reader), for the build's small picture
// tools (repack_png, the web tree's picture_check).
#pragma once

#include <png.h>

#include <string>
#include <vector>

namespace tools {

struct RgbaPicture {
  png_uint_32 width = 0, height = 0;
  std::vector<png_byte> rgba;  // width * 4 bytes a row, no padding
};

// False with libpng's words in `why` when the file cannot be read as a picture.
inline bool readRgba(const char* path, RgbaPicture& picture, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    why = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace tools
