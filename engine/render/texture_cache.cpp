#include "engine/render/texture_cache.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"
#include "engine/render/picture_decoder.hpp"

namespace eng {
namespace {

// The decoded picture, or null with `problem` set to the line to log.
SDL_Surface* decode(const std::string& path, const std::string& name, std::string& problem) {
  SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb");
  if (!source) {
    problem = "unreadable picture: " + name + " (" + SDL_GetError() + ")";
    return nullptr;
  }
  // As IMG_Load does: the extension helps only with formats that have no signature (TGA).
  const char* dot = std::strrchr(path.c_str(), '.');
  SDL_Surface* surface = decodePicture(source, name, dot ? dot + 1 : nullptr, problem);
  SDL_RWclose(source);
  return surface;
}

// The texture decoded from `path`, or null with `problem` set to the line to log.
Ref<Texture> decodeTexture(const std::string& path, const std::string& name, std::string& problem) {
  // Set before anything is tried, and still set after a success: callers must judge by the
  // returned texture, not by this text.
  problem = "missing picture: " + name;
  if (path.empty()) return nullptr;
  SDL_Surface* surface = decode(path, name, problem);
  if (!surface) return nullptr;
  Ref<Texture> texture = Texture::fromSurface(name, surface);
  // fromSurface has already freed the surface when it returns null, so nothing is left to free
  // here.
  if (!texture) problem = "unreadable picture: " + name + " (" + SDL_GetError() + ")";
  return texture;
}

// A thread costs about what decoding a small picture does: one for every few pictures.
constexpr unsigned kPicturesPerDecoder = 4;
constexpr unsigned kMaxDecoders = 8;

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
  // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Pixel (0,0) is magenta,
  // (8,0) black and (8,8) magenta again.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[y * (s->pitch / 4) + x] = ((x / kCell + y / kCell) % 2) ? black : magenta;
  return Texture::fromSurface(std::move(name), s, true);
}

Ref<Texture> TextureCache::loadFile(const std::string& path, std::string_view name) {
  std::string key(name);
  // The name alone decides: a second path given under a cached name is not read.
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  std::string problem;
  Ref<Texture> texture = decodeTexture(path, key, problem);
  return remember(std::move(key), std::move(texture), problem);
}

Ref<Texture> TextureCache::cached(std::string_view name) const {
  const auto it = textures_.find(std::string(name));
  return it == textures_.end() ? nullptr : it->second;
}

Ref<Texture> TextureCache::add(std::string name, SDL_Surface* surface, const std::string& problem) {
  // The surface is owned from the call on, so it is freed even when the cached entry wins.
  if (auto it = textures_.find(name); it != textures_.end()) {
    SDL_FreeSurface(surface);
    return it->second;
  }
  std::string why = problem;
  Ref<Texture> texture = surface ? Texture::fromSurface(name, surface) : nullptr;
  if (surface && !texture) why = "unreadable picture: " + name + " (" + SDL_GetError() + ")";
  return remember(std::move(name), std::move(texture), why);
}

Ref<Texture> TextureCache::remember(std::string name, Ref<Texture> texture,
                                    const std::string& problem) {
  if (!texture) {
    // The set outlives removeAllTextures(), so a name that fails again after the cache is emptied
    // stays quiet.
    if (reported_.insert(name).second) logLine(problem);
    texture = makePlaceholder(name);
  }
  textures_.emplace(std::move(name), texture);
  return texture;
}

void TextureCache::preload(const std::vector<std::string>& pictures) {
  struct Job {
    std::string name, path;
    std::uintmax_t bytes = 0;
    Ref<Texture> texture;
    std::string problem;
  };
  std::vector<Job> jobs;
  std::unordered_set<std::string> seen;
  for (const auto& name : pictures) {
    // Repeats are dropped here, or the same picture would be decoded twice and one result thrown
    // away.
    if (textures_.count(name) || !seen.insert(name).second) continue;
    Job job;
    job.name = name;
    job.path = files_.fullPathFor(name);
    std::error_code ec;
    // A failed size query yields the largest value and sorts first; an unresolved path stays at 0
    // and sorts last. Only the order of work depends on it.
    if (!job.path.empty()) job.bytes = std::filesystem::file_size(job.path, ec);
    jobs.push_back(std::move(job));
  }
  if (jobs.empty()) return;

  // Largest first, so that no thread is left with a big picture at the end.
  std::vector<Job*> order;
  // Pointers are sorted so that `jobs` keeps the given order; it must not grow from here on.
  for (auto& job : jobs) order.push_back(&job);
  std::stable_sort(order.begin(), order.end(),
                   [](const Job* a, const Job* b) { return a->bytes > b->bytes; });
  // Loaders initialise themselves on first use; do it here, before any thread races to it.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  // Runs on several threads at once: each index writes only to its own job, and the cache is left
  // alone.
  const std::function<void(std::size_t)> decodeOne = [&order](std::size_t i) {
    order[i]->texture = decodeTexture(order[i]->path, order[i]->name, order[i]->problem);
  };
  const unsigned cores = static_cast<unsigned>(std::max(1, SDL_GetCPUCount()));
  // With 8 cores, 3 pictures give 0, raised to 1; 10 give 2; 100 give 25, cut to 8.
  const unsigned decoders =
      std::max(1u, std::min<unsigned>({cores, kMaxDecoders,
                                       static_cast<unsigned>(jobs.size() / kPicturesPerDecoder)}));
  // Sized for the machine rather than this batch, since later batches reuse it.
  if (decoders > 1 && !workers_)
    workers_ = std::make_unique<WorkerPool>(std::min(cores, kMaxDecoders) - 1);
  if (workers_)
    workers_->run(order.size(), decoders - 1, decodeOne);
  else
    for (std::size_t i = 0; i < order.size(); ++i) decodeOne(i);

  // Back on one thread and in the given order, which keeps the log lines in that order too.
  for (auto& job : jobs) remember(std::move(job.name), std::move(job.texture), job.problem);
}

Ref<Texture> TextureCache::load(std::string_view picture) {
  if (auto it = textures_.find(std::string(picture)); it != textures_.end()) return it->second;
  return loadFile(files_.fullPathFor(picture), picture);
}

std::size_t TextureCache::reloadFile(const std::filesystem::path& path, std::string& problem) {
  std::error_code ec;
  // Both sides are canonicalised so that different spellings of one path compare equal.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
  std::size_t replaced = 0;
  // Several names may resolve to the same file, so the search goes on after a match.
  for (auto& [name, texture] : textures_) {
    const std::string found = files_.fullPathFor(name);
    if (found.empty() || std::filesystem::weakly_canonical(found, ec) != wanted) continue;
    Ref<Texture> fresh = decodeTexture(found, name, problem);
    if (!fresh) return replaced;
    texture->takePixelsOf(*fresh);
    ++replaced;
  }
  problem.clear();
  return replaced;
}

void TextureCache::removeAllTextures() {
  textures_.clear();
}

}  // namespace eng
