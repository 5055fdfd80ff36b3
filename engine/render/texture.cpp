#include "engine/render/texture.hpp"

#include <SDL2/SDL.h>

#include <atomic>
#include <utility>

#include "engine/render/renderer.hpp"

namespace eng {
namespace {

// Pictures are decoded on several threads at once.
std::atomic<std::size_t> g_textures{0};
std::atomic<std::size_t> g_bytes{0};

std::size_t bytesOf(const SDL_Surface* surface) {
  return static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h);
}

}  // namespace

Texture::Census Texture::census() {
  return {g_textures.load(), g_bytes.load()};
}

Ref<Texture> Texture::fromSurface(std::string name, SDL_Surface* surface, bool placeholder) {
  if (!surface) return nullptr;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!converted) return nullptr;
    surface = converted;
  }
  Ref<Texture> t(new Texture);
  t->name_ = std::move(name);
  t->surface_ = surface;
  g_textures += 1;
  g_bytes += bytesOf(surface);
  t->size_ = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  t->placeholder_ = placeholder;
  // One pass over the pixels: whether every one is opaque, and whether all are the same.
  const auto first = *static_cast<const Uint32*>(surface->pixels);
  t->opaque_ = true;
  t->uniform_ = true;
  for (int y = 0; y < surface->h && (t->opaque_ || t->uniform_); ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] >> 24) != 255)
        t->opaque_ = false;  // RGBA32 on a little-endian machine: A, B, G, R from the top
      if (row[x] != first) t->uniform_ = false;
    }
  }
  t->colour_ = first;
  return t;
}

Texture& Texture::premultiplied() const {
  if (premultiplied_) return *premultiplied_;
  SDL_Surface* copy =
      SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!copy) return const_cast<Texture&>(*this);  // out of memory: drawn from the straight pixels
  for (int y = 0; y < surface_->h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                     y * surface_->pitch);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
    for (int x = 0; x < surface_->w; ++x) {
      const Uint32 p = in[x], a = p >> 24;
      // Each channel times a / 255, rounded.
      auto times = [a](Uint32 c) {
        const Uint32 v = c * a + 128;
        return (v + (v >> 8)) >> 8;
      };
      out[x] = times(p & 0xFF) | (times((p >> 8) & 0xFF) << 8) | (times((p >> 16) & 0xFF) << 16) |
               (a << 24);
    }
  }
  premultiplied_ = fromSurface(name_ + " (premultiplied)", copy, placeholder_);
  if (!premultiplied_) return const_cast<Texture&>(*this);
  return *premultiplied_;
}

void Texture::takePixelsOf(Texture& fresh) {
  // Swapped rather than moved, so each texture still frees (and counts) what it holds.
  std::swap(surface_, fresh.surface_);
  std::swap(size_, fresh.size_);
  std::swap(placeholder_, fresh.placeholder_);
  std::swap(opaque_, fresh.opaque_);
  std::swap(uniform_, fresh.uniform_);
  std::swap(colour_, fresh.colour_);
  std::swap(premultiplied_, fresh.premultiplied_);
  if (uploadedBy_) uploadedBy_->forget(this);
}

Texture::~Texture() {
  if (uploadedBy_) uploadedBy_->forget(this);
  if (surface_) {
    g_textures -= 1;
    g_bytes -= bytesOf(surface_);
  }
  SDL_FreeSurface(surface_);
}

}  // namespace eng
