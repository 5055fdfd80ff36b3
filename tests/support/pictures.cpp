/*
 * Writes small test pictures and reads pictures back pixel by pixel. Pixels owns one SDL surface
 * that may be null: a failed load gives a picture of size zero, whereas the writers throw when SDL
 * fails.
 */
#include "support/pictures.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <stdexcept>

namespace testing_support {

Pixels::Pixels(SDL_Surface* rgba) : surface_(rgba) {}
Pixels::Pixels(Pixels&& other) noexcept : surface_(other.surface_) {
  // Leaves the source empty; otherwise both destructors would free the same surface.
  other.surface_ = nullptr;
}
Pixels::~Pixels() {
  SDL_FreeSurface(surface_);
}

Pixels Pixels::fromPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // RGBA32 puts the bytes in R, G, B, A order on any machine, which at() relies on.
  SDL_Surface* rgba =
      loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_FreeSurface(loaded);
  return Pixels(rgba);
}

int Pixels::width() const {
  return surface_ ? surface_->w : 0;
}
int Pixels::height() const {
  return surface_ ? surface_->h : 0;
}

eng::Color4B Pixels::at(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // Rows lie pitch bytes apart, which can be more than 4 * w. With a pitch of 48, pixel (2, 3)
  // starts at byte 3 * 48 + 2 * 4 = 152.
  const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

void writeHalvesPng(const std::filesystem::path& file, int w, int h, eng::Color4B left, eng::Color4B right) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(SDL_GetError());
  // An odd width gives its spare column to the right: 5 splits into 2 and 3.
  const SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
  SDL_FillRect(s, &l, SDL_MapRGBA(s->format, left.r, left.g, left.b, left.a));
  SDL_FillRect(s, &r, SDL_MapRGBA(s->format, right.r, right.g, right.b, right.a));
  std::filesystem::create_directories(file.parent_path());
  const int rc = IMG_SavePNG(s, file.c_str());
  // Freed before rc is tested, so a failed save throws without leaking the surface.
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(IMG_GetError());
}

void writeSolidPng(const std::filesystem::path& file, int w, int h, eng::Color4B c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(SDL_GetError());
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  std::filesystem::create_directories(file.parent_path());
  const int rc = IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) throw std::runtime_error(IMG_GetError());
}

}  // namespace testing_support
