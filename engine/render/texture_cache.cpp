#include "engine/render/texture_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"

namespace eng {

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
  if (!path.empty()) texture = Texture::fromSurface(key, IMG_Load(path.c_str()));
  if (!texture) {
    if (reported_.insert(key).second) {
      if (path.empty())
        log("missing picture: %s", key.c_str());
      else
        log("unreadable picture: %s (%s)", key.c_str(), IMG_GetError());
    }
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
