// A decoded picture. Its pixels live in memory; a renderer uploads them the first time it draws
// them. Pictures are authored at design scale: one pixel of the picture is one point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"

struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class Renderer;

class Texture : public RefCounted {
 public:
  // Takes ownership of the surface (converted to 32-bit RGBA).
  static Ref<Texture> fromSurface(std::string name, SDL_Surface* surface, bool placeholder = false);

  const std::string& name() const { return name_; }
  Size size() const { return size_; }
  // Stands in for a picture that could not be loaded.
  bool isPlaceholder() const { return placeholder_; }
  // Every pixel fully opaque: drawn without blending, much faster in software.
  bool isOpaque() const { return opaque_; }
  // Every pixel the same (a plain colour patch): drawn as a fill. `colour()` is that pixel, as
  // the RGBA32 word in memory.
  bool isUniform() const { return uniform_; }
  std::uint32_t colour() const { return colour_; }
  SDL_Surface* surface() const { return surface_; }
  // The same picture with its colour multiplied by its alpha, made on first use and kept: what
  // the premultiplied blend modes sample, so that filtering mixes colours as a GPU does with a
  // premultiplied upload.
  Texture& premultiplied() const;
  // Takes the pixels of `fresh` (the same picture decoded again after its file changed), giving
  // it these: every node drawing this texture shows the new pixels from the next frame on, with
  // nothing else about it touched. The renderer's upload is dropped to be made again.
  void takePixelsOf(Texture& fresh);

  // Every texture alive (premultiplied twins and placeholders included) and the bytes of their
  // pixels: what a screen holds, and what a long run must not grow. Safe from any thread.
  struct Census {
    std::size_t textures = 0;
    std::size_t bytes = 0;
  };
  static Census census();

  // The renderer's upload of the pixels, managed by that renderer.
  SDL_Texture* uploaded_ = nullptr;
  Renderer* uploadedBy_ = nullptr;

 protected:
  ~Texture() override;

 private:
  Texture() = default;
  std::string name_;
  Size size_;
  SDL_Surface* surface_ = nullptr;
  bool placeholder_ = false;
  bool opaque_ = false;
  bool uniform_ = false;
  std::uint32_t colour_ = 0;
  mutable Ref<Texture> premultiplied_;
};

}  // namespace eng
