#include "engine/audio/mixer_chunks.hpp"

#include <cmath>
#include <filesystem>
#include <span>

#include "engine/audio/resample.hpp"
#include "engine/base/log.hpp"

namespace eng {

Mix_Chunk* MixerChunks::get(const std::string& path, float pitch) {
  // Pitch 1.254 becomes 125, and 1.004 becomes 100, which plays the original without a copy.
  const int hundredths = static_cast<int>(std::lround(pitch * 100.f));
  Mix_Chunk* source = original(path);
  if (!source || hundredths == 100) return source;
  return resampled(source, path, hundredths);
}

Mix_Chunk* MixerChunks::original(const std::string& path) {
  auto [it, inserted] = entries_.try_emplace({path, 100});
  if (inserted) {
    it->second.chunk = Mix_LoadWAV(path.c_str());
    if (!it->second.chunk) log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
  }
  return it->second.chunk;
}

Mix_Chunk* MixerChunks::resampled(Mix_Chunk* source, const std::string& path, int hundredths) {
  auto [it, inserted] = entries_.try_emplace({path, hundredths});
  if (!inserted) return it->second.chunk;
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS) {
    // Mix_OpenAudio keeps the format asked for, so this only happens if that ever changes.
    if (!pitchUnsupportedLogged_) log("audio: pitch needs 16-bit output; playing at pitch 1");
    pitchUnsupportedLogged_ = true;
    it->second.chunk = source;
    // The chunk belongs to the original's entry; owning it here as well would free it twice in
    // clear().
    it->second.owned = false;
    return source;
  }
  const std::span<const std::int16_t> in(reinterpret_cast<const std::int16_t*>(source->abuf),
                                         source->alen / sizeof(std::int16_t));
  Entry& entry = it->second;
  // Mix_QuickLoad_RAW() keeps a pointer to these samples instead of copying them. Map entries do
  // not move as the map grows, so the pointer holds while the vector is left unchanged.
  entry.samples = resampleForPitch(in, channels, hundredths / 100.0);
  entry.chunk = entry.samples.empty()
                    ? nullptr
                    : Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(entry.samples.data()),
                                        static_cast<Uint32>(entry.samples.size() * 2));
  if (!entry.chunk) log("audio: cannot change the pitch of %s", path.c_str());
  return entry.chunk;
}

void MixerChunks::forget(const std::string& path) {
  // A pitch's entry may share the original's chunk (owned by the original), so all of the
  // file's entries go together.
  std::error_code ec;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::filesystem::weakly_canonical(it->first.first, ec) != path) {
      ++it;
      continue;
    }
    if (it->second.chunk && it->second.owned) Mix_FreeChunk(it->second.chunk);
    it = entries_.erase(it);
  }
}

void MixerChunks::clear() {
  // Chunks first: a resampled chunk reads from its entry's samples until it is freed.
  for (auto& [key, entry] : entries_)
    if (entry.chunk && entry.owned) Mix_FreeChunk(entry.chunk);
  entries_.clear();
}

}  // namespace eng
