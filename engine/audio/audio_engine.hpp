// The one audio interface the game uses. Each public operation first reports the request (a log
// line and, when set, the observer) and then hands it to the backend through the protected
// hooks. Sound names are resolved through the file utils; a name that matches no file logs
// "missing sound: NAME" once per name and plays nothing.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "engine/audio/audio_request.hpp"

namespace eng {

class FileUtils;

class AudioEngine {
 public:
  using Observer = std::function<void(const AudioRequest&)>;

  explicit AudioEngine(const FileUtils& files);
  virtual ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Replaces whatever music played. A missing file leaves no music playing.
  void playBackgroundMusic(const std::string& file, bool loop);
  void stopBackgroundMusic();
  // Clamped to 0..1. Volume 0 keeps the music running silently, so raising it again goes on
  // from where the music has got to.
  void setBackgroundMusicVolume(float volume);
  float backgroundMusicVolume() const { return musicVolume_; }
  // Paused music still counts as playing: it is the music that resumeAll() brings back.
  bool isBackgroundMusicPlaying() const { return musicPlaying(); }

  // An id (> 0, never reused) for stopEffect(), or 0 when the effect could not play.
  int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                 float gain = 1.f);
  // An id that has finished or was never given is ignored.
  void stopEffect(int id);
  void stopAllEffects();

  // For the time the app spends in the background.
  void pauseAll();
  void resumeAll();

  // The sound file at `path` was made again (a development tool rebuilt it): nothing decoded of
  // the old one is played again, and music playing from it starts over with the new one.
  void soundFileChanged(const std::string& path);

  // Receives every request after its log line; an empty function removes the observer.
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 protected:
  // `path` is the resolved file; the request carries the game's name and clamped values.
  virtual void onPlayMusic(const AudioRequest& request, const std::string& path) = 0;
  virtual void onStopMusic() = 0;
  virtual void onMusicVolume(float volume) = 0;
  virtual bool musicPlaying() const = 0;
  // Starts effect `id`; false when it could not play (that id is then never used).
  virtual bool onPlayEffect(int id, const AudioRequest& request, const std::string& path) = 0;
  virtual void onStopEffect(int id) = 0;
  virtual void onStopAllEffects() = 0;
  virtual void onPauseAll() = 0;
  virtual void onResumeAll() = 0;
  // Drops whatever is decoded of the file at `path`.
  virtual void onSoundFileChanged(const std::string& path) {}

 private:
  void report(const AudioRequest& request);
  // The file for `name`, or "" after the missing-sound line.
  std::string resolve(const std::string& name);

  const FileUtils& files_;
  Observer observer_;
  float musicVolume_ = 1.f;
  // The music asked for last, while it plays: what a changed file starts again.
  std::string musicName_;
  bool musicLoops_ = false;
  int nextEffect_ = 1;
  std::unordered_set<std::string> reportedMissing_;
};

}  // namespace eng
