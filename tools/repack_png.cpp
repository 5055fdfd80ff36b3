// repack_png IN OUT: writes the picture IN again as an 8-bit RGBA PNG that decodes fast.
//
// The SVG renderer writes PNGs with per-row prediction filters and default compression, which
// is small on disk but several times slower to decode than unfiltered rows at the fastest zlib
// level. Our art is flat colour: unfiltered rows still compress well, and a job opens in a
// fraction of the time. The pixels are kept exactly; only the encoding changes.
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/rgba_picture.hpp"

namespace {

int fail(const char* what, const char* file, const std::string& why) {
  std::fprintf(stderr, "repack_png: %s %s: %s\n", what, file, why.c_str());
  return 1;
}

using Picture = tools::RgbaPicture;

bool writePicture(const char* path, const Picture& picture) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path, "wb"), &std::fclose);
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, out.get());
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  for (png_uint_32 y = 0; y < picture.height; ++y)
    png_write_row(png, picture.rgba.data() + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(out.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: repack_png IN.png OUT.png\n");
    return 2;
  }
  Picture picture;
  std::string why;
  if (!tools::readRgba(argv[1], picture, why)) return fail("cannot read", argv[1], why);
  if (!writePicture(argv[2], picture)) return fail("cannot write", argv[2], "write failed");
  return 0;
}
