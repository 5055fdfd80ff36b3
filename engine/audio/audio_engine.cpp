/*
 * Sound requests are logged, told to the observer and then passed to the on... hooks, with
 * volumes, pitch and pan clamped first. The observer hears a play request before its file is
 * looked up, so it also sees requests for missing files. Playing music stores its name and loop
 * flag, which soundFileChanged() uses to restart it; stopping music clears the name. Effects are
 * known by ids, with 0 meaning that nothing was started.
 */
#include "engine/audio/audio_engine.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/base/log.hpp"
#include "engine/platform/file_utils.hpp"

namespace eng {
namespace {

// NaN is caught first because std::clamp would hand it back unchanged. With the pitch limits, 9
// becomes 4, 0.1 becomes 0.25 and NaN becomes 1.
float clampOr(float value, float lo, float hi, float ifNan) {
  return std::isnan(value) ? ifNan : std::clamp(value, lo, hi);
}

// Pitch is bounded so a resampled copy stays a sane size.
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.f;

AudioRequest requestOf(AudioRequest::Kind kind) {
  AudioRequest request;
  request.kind = kind;
  return request;
}

}  // namespace

AudioEngine::AudioEngine(const FileUtils& files) : files_(files) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  AudioRequest request = requestOf(AudioRequest::Kind::Music);
  request.file = file;
  request.loop = loop;
  musicName_ = file;
  musicLoops_ = loop;
  logDebug("audio: music %s loop=%d", file.c_str(), loop ? 1 : 0);
  report(request);
  const std::string path = resolve(file);
  // A missing file also ends the music that was playing, so the old track does not run on under
  // the new name.
  if (path.empty()) {
    onStopMusic();
    return;
  }
  onPlayMusic(request, path);
}

// Both paths are made canonical so that different spellings of one file match. The match is
// settled before the backend hook runs, as that may alter what musicPlaying() answers.
void AudioEngine::soundFileChanged(const std::string& path) {
  std::error_code ec;
  const auto file = std::filesystem::weakly_canonical(path, ec);
  const bool musicFromIt =
      !musicName_.empty() && musicPlaying() &&
      std::filesystem::weakly_canonical(files_.fullPathFor(musicName_), ec) == file;
  // Backends compare the paths they resolved themselves.
  onSoundFileChanged(file.string());
  // The argument is musicName_ itself, so playBackgroundMusic() must not clear that member before
  // it has read file.
  if (musicFromIt) playBackgroundMusic(musicName_, musicLoops_);
}

void AudioEngine::stopBackgroundMusic() {
  musicName_.clear();
  logDebug("audio: stop music");
  report(requestOf(AudioRequest::Kind::StopMusic));
  onStopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampOr(volume, 0.f, 1.f, 0.f);
  logDebug("audio: music volume %.2f", musicVolume_);
  AudioRequest request = requestOf(AudioRequest::Kind::MusicVolume);
  request.volume = musicVolume_;
  report(request);
  onMusicVolume(musicVolume_);
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                            float gain) {
  AudioRequest request = requestOf(AudioRequest::Kind::Effect);
  request.file = file;
  request.loop = loop;
  request.pitch = clampOr(pitch, kMinPitch, kMaxPitch, 1.f);
  request.pan = clampOr(pan, -1.f, 1.f, 0.f);
  request.gain = clampOr(gain, 0.f, 1.f, 0.f);
  if (request.pitch == 1.f && request.pan == 0.f && request.gain == 1.f) {
    logDebug("audio: effect %s loop=%d", file.c_str(), loop ? 1 : 0);
  } else {
    logDebug("audio: effect %s loop=%d pitch=%.2f pan=%.2f gain=%.2f", file.c_str(), loop ? 1 : 0,
             request.pitch, request.pan, request.gain);
  }
  report(request);
  const std::string path = resolve(file);
  if (path.empty()) return 0;
  const int id = nextEffect_;
  // The id advances only after a successful start, so a failed one leaves its number for the next
  // effect.
  if (!onPlayEffect(id, request, path)) return 0;
  // Wraps after two billion effects; by then the early ids are long finished.
  nextEffect_ = nextEffect_ == std::numeric_limits<int>::max() ? 1 : nextEffect_ + 1;
  return id;
}

void AudioEngine::stopEffect(int id) {
  logDebug("audio: stop effect %d", id);
  AudioRequest request = requestOf(AudioRequest::Kind::StopEffect);
  request.effect = id;
  report(request);
  // The 0 that playEffect() returns on failure is logged and reported here but never reaches the
  // hook.
  if (id > 0) onStopEffect(id);
}

void AudioEngine::stopAllEffects() {
  logDebug("audio: stop all effects");
  report(requestOf(AudioRequest::Kind::StopAllEffects));
  onStopAllEffects();
}

void AudioEngine::pauseAll() {
  logDebug("audio: pause all");
  report(requestOf(AudioRequest::Kind::PauseAll));
  onPauseAll();
}

void AudioEngine::resumeAll() {
  logDebug("audio: resume all");
  report(requestOf(AudioRequest::Kind::ResumeAll));
  onResumeAll();
}

void AudioEngine::report(const AudioRequest& request) {
  // Copy first: the observer may replace itself while it runs.
  if (Observer observer = observer_) observer(request);
}

std::string AudioEngine::resolve(const std::string& name) {
  std::string path = files_.fullPathFor(name);
  // insert().second is true only for a new name, so a sound requested again and again is logged as
  // missing once.
  if (path.empty() && reportedMissing_.insert(name).second) log("missing sound: %s", name.c_str());
  return path;
}

}  // namespace eng
