/*
 * Writes a surface to a PNG file through libpng and reports the outcome as a string, empty on
 * success. Checks that fail before setjmp return directly; after it, onError stores libpng's
 * message in WriteState and jumps back to the block that frees the write structs. The unique_ptr
 * closes the file on return.
 */
#include "engine/render/png_writer.hpp"

#include <SDL2/SDL.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng {
namespace {

struct WriteState {
  std::string error;
};

// Copies the message before jumping, as libpng does not allow this handler to return.
void onError(png_structp png, png_const_charp message) {
  static_cast<WriteState*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}  // namespace

std::string writeOpaquePng(const SDL_Surface* rgba, const std::string& path) {
  if (!rgba || rgba->format->format != SDL_PIXELFORMAT_RGBA32) return "not an RGBA picture";
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out) return std::strerror(errno);
  WriteState state;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return state.error.empty() ? "cannot write" : state.error;
  }
  png_init_io(png, out.get());
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // The rows in memory are R G B A: the fourth byte of each pixel is dropped on the way.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < rgba->h; ++y)
    png_write_row(png, static_cast<png_const_bytep>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // stdio buffers output, so a full disk may show only at this flush. EIO stands in when errno is
  // 0, which strerror would report as success.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get())) return std::strerror(errno ? errno : EIO);
  return "";
}

}  // namespace eng
