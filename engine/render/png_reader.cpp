/*
 * Decodes PNG data from an SDL stream into a new surface that the caller owns. libpng calls back
 * into readBytes for input and onError on failure; both reach the ReadState on readPng's stack.
 * onError jumps back to the setjmp in readPng, so one block does the cleanup for every later
 * failure.
 */
#include "engine/render/png_reader.hpp"

#include <SDL2/SDL.h>
#include <png.h>

#include <vector>

namespace eng {
namespace {

struct ReadState {
  SDL_RWops* source;
  std::string error;
};

void onError(png_structp png, png_const_charp message) {
  static_cast<ReadState*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (SDL_RWread(state->source, out, 1, count) != count) png_error(png, "the file ends early");
}

}  // namespace

SDL_Surface* readPng(SDL_RWops* source, std::string& why) {
  ReadState state{source, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (!png) {
    why = "out of memory";
    return nullptr;
  }
  png_infop info = png_create_info_struct(png);
  // Assigned after setjmp and read after the jump back: without volatile its value there would be
  // indeterminate.
  SDL_Surface* volatile surface = nullptr;
  std::vector<png_bytep> rows;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (surface) SDL_FreeSurface(surface);
    why = state.error.empty() ? "out of memory" : state.error;
    return nullptr;
  }
  png_set_read_fn(png, &state, readBytes);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Alpha has one source: the file's own channel, its tRNS data, or this constant 255. Each pixel
  // then takes four bytes, as the 32-bit surface expects.
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                           SDL_PIXELFORMAT_RGBA32);
  // Raised as a libpng error so that the cleanup block above frees the read structs and passes on
  // SDL's message.
  if (!surface) png_error(png, SDL_GetError());
  rows.resize(height);
  // Rows lie pitch bytes apart, which can be more than width * 4.
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return surface;
}

}  // namespace eng
