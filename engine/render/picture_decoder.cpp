/*
 * Picks a decoder for a picture and enforces the texture size limit around it. A size declared in
 * a PNG or TIFF header is checked before any pixels are decoded; other formats are measured
 * afterwards. Each refusal returns null with the reason in the caller's string.
 */
#include "engine/render/picture_decoder.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/render/png_reader.hpp"
#include "engine/render/texture_header.hpp"

namespace eng {
namespace {

std::string tooLarge(const std::string& name, PixelSize size) {
  return "picture too large: " + name + " is " + std::to_string(size.width) + "x" +
         std::to_string(size.height) + " pixels, more than the " + std::to_string(kMaxTextureSide) +
         "x" + std::to_string(kMaxTextureSide) + " phones take";
}

// Puts the read position back, so the decoder that follows starts at the same byte.
bool isTiff(SDL_RWops* source) {
  const Sint64 start = SDL_RWtell(source);
  unsigned char head[4] = {};
  const size_t got = SDL_RWread(source, head, 1, sizeof head);
  SDL_RWseek(source, start, RW_SEEK_SET);
  // Classic TIFF, and BigTIFF (43), whose sizes are not read here.
  if (got != sizeof head) return false;
  // The byte order mark decides where the number sits: "II" is little-endian, giving 42 then 0,
  // and "MM" is big-endian, giving 0 then 42.
  return ((head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43)) ||
          (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
}

}  // namespace

SDL_Surface* decodePicture(SDL_RWops* source, const std::string& name, const char* typeHint, std::string& problem) {
  const auto png = readPngSize(source);
  const auto declared = png ? png : readTiffSize(source);
  if (!declared && isTiff(source)) {
    // The decoder would allocate whatever size it finds; one we cannot check is not taken.
    problem = "unreadable picture: " + name + " (a TIFF whose size cannot be read)";
    return nullptr;
  }
  if (declared && exceedsTextureLimit(*declared)) {
    problem = tooLarge(name, *declared);
    return nullptr;
  }
  if (png) {
    std::string why;
    SDL_Surface* surface = readPng(source, why);
    if (!surface) problem = "unreadable picture: " + name + " (" + why + ")";
    return surface;
  }
  // The 0 tells SDL_image not to close the source, which stays the caller's.
  SDL_Surface* surface = IMG_LoadTyped_RW(source, 0, typeHint);
  if (!surface) {
    problem = "unreadable picture: " + name + " (" + IMG_GetError() + ")";
    return nullptr;
  }
  // Catches formats such as JPEG, whose size was unknown until now; the surface is freed here
  // because the caller receives only null.
  if (exceedsTextureLimit({surface->w, surface->h})) {
    problem = tooLarge(name, {surface->w, surface->h});
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace eng
