// The backend that plays through SDL2_mixer: music streamed with Mix_Music, effects decoded once
// into Mix_Chunks and mixed on kChannels channels. Pitch other than 1 plays a resampled copy of
// the chunk, made once per file and pitch (to hundredths). SDL_mixer is one global mixer, so
// only one MixerAudio can be open at a time.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mixer_chunks.hpp"

namespace eng {

class MixerAudio final : public AudioEngine {
 public:
  static constexpr int kChannels = 32;

  // Opens SDL's audio and the device. When that fails (or another MixerAudio holds the
  // device), logs one line and returns the silent backend instead, so the game never needs to
  // care.
  static std::unique_ptr<AudioEngine> open(const FileUtils& files);
  ~MixerAudio() override;

  // Decoded effects held (one per file and pitch).
  std::size_t cachedEffects() const { return chunks_.size(); }

 protected:
  void onPlayMusic(const AudioRequest& request, const std::string& path) override;
  void onStopMusic() override;
  void onMusicVolume(float volume) override;
  bool musicPlaying() const override;
  bool onPlayEffect(int id, const AudioRequest& request, const std::string& path) override;
  void onStopEffect(int id) override;
  void onStopAllEffects() override;
  void onPauseAll() override;
  void onResumeAll() override;
  void onSoundFileChanged(const std::string& path) override;

 private:
  explicit MixerAudio(const FileUtils& files);
  void freeMusic();
  // The channel still playing effect `id`, or -1 once it has finished and its channel may
  // serve another effect.
  int channelOf(int id) const;

  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  MixerChunks chunks_;
  std::vector<int> channelEffect_;  // the effect last started on each channel
  bool paused_ = false;
};

}  // namespace eng
