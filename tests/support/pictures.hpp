// Small PNG files for tests, written with SDL2_image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/color.hpp"

struct SDL_Surface;

namespace testing_support {

// An RGBA picture read back from the renderer or from a PNG, freed when it goes.
class Pixels {
 public:
  explicit Pixels(SDL_Surface* rgba);  // takes ownership
  static Pixels fromPng(const std::string& path);
  Pixels(Pixels&& other) noexcept;
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  ~Pixels();

  bool valid() const { return surface_ != nullptr; }
  int width() const;
  int height() const;
  // Frame pixels, origin top-left.
  eng::Color4B at(int x, int y) const;

 private:
  SDL_Surface* surface_;
};

// A w × h picture of one colour.
void writeSolidPng(const std::filesystem::path& file, int w, int h, eng::Color4B color);
// A w × h picture, its left half one colour and its right half another.
void writeHalvesPng(const std::filesystem::path& file, int w, int h, eng::Color4B left, eng::Color4B right);

}  // namespace testing_support
