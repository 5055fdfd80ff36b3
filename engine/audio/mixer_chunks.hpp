// Decoded effects for the mixer backend, by path and pitch. Needs the audio device open: chunks
// are decoded into its format. A file that cannot be decoded logs one line and stays cached as
// a failure, so asking again costs nothing.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class MixerChunks {
 public:
  MixerChunks() = default;
  ~MixerChunks() { clear(); }
  MixerChunks(const MixerChunks&) = delete;
  MixerChunks& operator=(const MixerChunks&) = delete;

  // Null when the file cannot be decoded. Pitches are kept to hundredths.
  Mix_Chunk* get(const std::string& path, float pitch);
  // Frees every chunk (SDL_mixer halts the channels still playing them).
  void clear();
  // Frees the chunks of one file, at every pitch.
  void forget(const std::string& path);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Mix_Chunk* chunk = nullptr;
    // False when the entry falls back to another entry's chunk.
    bool owned = true;
    // The samples of a resampled chunk, which SDL_mixer does not own.
    std::vector<std::int16_t> samples;
  };
  Mix_Chunk* original(const std::string& path);
  Mix_Chunk* resampled(Mix_Chunk* source, const std::string& path, int hundredths);

  std::map<std::pair<std::string, int>, Entry> entries_;
  bool pitchUnsupportedLogged_ = false;
};

}  // namespace eng
