// The backend that plays nothing, for tests and headless runs. It keeps the state a real one
// would have, so tests can ask what is playing:
// - music plays until stopped or replaced (even when not looping: there is no clock here);
// - a looping effect plays until stopped; a one-shot effect is finished the moment it starts,
//   so it shows up in playedEffects() but never in playingEffects();
// - paused music and paused looping effects still count as playing.
// What was played is a recent history, not a record of the run: a headless run of thousands of
// playthroughs must not grow with them (the trace has the whole story).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"

namespace eng {

class SilentAudio final : public AudioEngine {
 public:
  struct Effect {
    int id = 0;
    std::string file;  // the game's name
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
  };

  explicit SilentAudio(const FileUtils& files) : AudioEngine(files) {}

  // The game's name for the music playing; empty when none.
  const std::string& music() const { return music_; }
  bool musicLoops() const { return musicLoops_; }
  bool isPaused() const { return paused_; }

  // The looping effects still playing, oldest first.
  const std::vector<Effect>& playingEffects() const { return playing_; }
  bool isEffectPlaying(int id) const;
  // The history keeps at least the newest kPlayedKept effects and never more than twice that:
  // when it is full, the older half goes. No test plays anywhere near kPlayedKept.
  static constexpr std::size_t kPlayedKept = 512;
  // The effects started, oldest first, since forgetPlayedEffects(), as far as the history goes.
  const std::vector<Effect>& playedEffects() const { return played_; }
  void forgetPlayedEffects() { played_.clear(); }

 protected:
  void onPlayMusic(const AudioRequest& request, const std::string& path) override;
  void onStopMusic() override;
  void onMusicVolume(float) override {}
  bool musicPlaying() const override { return !music_.empty(); }
  bool onPlayEffect(int id, const AudioRequest& request, const std::string& path) override;
  void onStopEffect(int id) override;
  void onStopAllEffects() override { playing_.clear(); }
  void onPauseAll() override { paused_ = true; }
  void onResumeAll() override { paused_ = false; }

 private:
  std::string music_;
  bool musicLoops_ = false;
  bool paused_ = false;
  std::vector<Effect> playing_;
  std::vector<Effect> played_;
};

}  // namespace eng
