/*
 * Records requests instead of playing them: music is a remembered name, looping effects join a
 * list of playing ones, and every effect enters a bounded history. Starting an effect always
 * succeeds here.
 */
#include "engine/audio/silent_audio.hpp"

#include <algorithm>

namespace eng {

bool SilentAudio::isEffectPlaying(int id) const {
  return std::any_of(playing_.begin(), playing_.end(),
                     [id](const Effect& e) { return e.id == id; });
}

void SilentAudio::onPlayMusic(const AudioRequest& request, const std::string&) {
  music_ = request.file;
  musicLoops_ = request.loop;
}

void SilentAudio::onStopMusic() {
  music_.clear();
  musicLoops_ = false;
}

bool SilentAudio::onPlayEffect(int id, const AudioRequest& request, const std::string&) {
  Effect effect{id, request.file, request.loop, request.pitch, request.pan, request.gain};
  // Halving at once keeps the history contiguous and in order at a constant cost per effect.
  if (played_.size() == 2 * kPlayedKept)
    played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(kPlayedKept));
  // Copied, because the next line may move `effect` away. A full history of 1024 has just been cut
  // to 512, so this makes it 513.
  played_.push_back(effect);
  if (effect.loop) playing_.push_back(std::move(effect));
  return true;
}

void SilentAudio::onStopEffect(int id) {
  std::erase_if(playing_, [id](const Effect& e) { return e.id == id; });
}

}  // namespace eng
