#include "engine/render/texture_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/render/texture_header.hpp"

namespace eng {
namespace {

std::string tooLarge(const std::string& name, PixelSize size) {
  return "picture too large: " + name + " is " + std::to_string(size.width) + "x" +
         std::to_string(size.height) + " pixels, more than the " + std::to_string(kMaxTextureSide) +
         "x" + std::to_string(kMaxTextureSide) + " phones take";
}

// The decoded picture, or null with `problem` set to the line to log. A PNG too large is refused
// from its header alone; other formats are checked once decoded.
SDL_Surface* decode(const std::string& path, const std::string& name, std::string& problem) {
  SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb");
  if (!source) {
    problem = "unreadable picture: " + name + " (" + SDL_GetError() + ")";
    return nullptr;
  }
  if (const auto declared = readPngSize(source); declared && exceedsTextureLimit(*declared)) {
    SDL_RWclose(source);
    problem = tooLarge(name, *declared);
    return nullptr;
  }
  // As IMG_Load does: the extension helps only with formats that have no signature (TGA).
  const char* dot = std::strrchr(path.c_str(), '.');
  SDL_Surface* surface = IMG_LoadTyped_RW(source, 1, dot ? dot + 1 : nullptr);
  if (!surface) {
    problem = "unreadable picture: " + name + " (" + IMG_GetError() + ")";
    return nullptr;
  }
  if (exceedsTextureLimit({surface->w, surface->h})) {
    problem = tooLarge(name, {surface->w, surface->h});
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

Ref<Texture> TextureCache::makePlaceholder(std::string name) {
  constexpr int kCell = 8;
  const int w = static_cast<int>(kPlaceholderSize.width),
            h = static_cast<int>(kPlaceholderSize.height);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
  const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[y * (s->pitch / 4) + x] = ((x / kCell + y / kCell) % 2) ? black : magenta;
  return Texture::fromSurface(std::move(name), s, true);
}

Ref<Texture> TextureCache::loadFile(const std::string& path, std::string_view name) {
  std::string key(name);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  Ref<Texture> texture;
  std::string problem = "missing picture: " + key;
  if (!path.empty()) {
    if (SDL_Surface* surface = decode(path, key, problem)) {
      texture = Texture::fromSurface(key, surface);
      if (!texture) problem = "unreadable picture: " + key + " (" + SDL_GetError() + ")";
    }
  }
  if (!texture) {
    if (reported_.insert(key).second) logLine(problem);
    texture = makePlaceholder(key);
  }
  textures_.emplace(std::move(key), texture);
  return texture;
}

Ref<Texture> TextureCache::load(std::string_view picture) {
  if (auto it = textures_.find(std::string(picture)); it != textures_.end()) return it->second;
  return loadFile(files_.fullPathFor(picture), picture);
}

void TextureCache::removeAllTextures() {
  textures_.clear();
}

}  // namespace eng
