// Decoded pictures by name. Emptying the cache forgets every entry; textures still used by live
// nodes stay alive until those nodes let go. A picture that cannot be found or decoded, or is
// larger than kMaxTextureSide on a side, logs one line naming it (once per name) and yields a
// placeholder that draws as a loud checkerboard.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/worker_pool.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class FileUtils;
}  // namespace eng

struct SDL_Surface;

namespace eng {

class TextureCache {
 public:
  // The size a placeholder has when nothing else gives its node a size.
  static constexpr Size kPlaceholderSize{64.f, 64.f};

  explicit TextureCache(const FileUtils& files) : files_(files) {}

  // Never null.
  Ref<Texture> load(std::string_view picture);
  // A texture from a file path as it is (particle files name pictures relative to themselves).
  Ref<Texture> loadFile(const std::string& path, std::string_view name);
  // Decodes the pictures not cached yet side by side on a few threads, so that a screen's many
  // pictures cost about as long as its largest one. Afterwards each name is cached exactly as
  // load() would have left it, lines logged included (in the order given).
  void preload(const std::vector<std::string>& pictures);
  // What is cached under `name`, or null: never loads, never logs.
  Ref<Texture> cached(std::string_view name) const;
  // Caches a picture decoded elsewhere (one embedded in a file) under `name`, taking the surface;
  // a null surface caches a placeholder and logs `problem` once per name. A name already cached
  // keeps what it has.
  Ref<Texture> add(std::string name, SDL_Surface* surface, const std::string& problem);
  void removeAllTextures();
  // The picture file at `path` changed: every cached texture read from it takes the new pixels
  // in place (Texture::takePixelsOf). Returns how many did; a file that no longer decodes
  // changes nothing and sets `problem`.
  std::size_t reloadFile(const std::filesystem::path& path, std::string& problem);
  std::size_t size() const { return textures_.size(); }

  static Ref<Texture> makePlaceholder(std::string name);

 private:
  // Caches the texture (a placeholder if null, logging `problem` once per name).
  Ref<Texture> remember(std::string name, Ref<Texture> texture, const std::string& problem);

  const FileUtils& files_;
  std::unordered_map<std::string, Ref<Texture>> textures_;
  std::unordered_set<std::string> reported_;
  std::unique_ptr<WorkerPool> workers_;  // made with the first batch big enough to share
};

}  // namespace eng
