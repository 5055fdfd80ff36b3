/*
 * Plays the engine's requests through SDL2_mixer, whose state is global, so a file-wide flag
 * admits one instance and a second open() gets the silent backend. SDL audio and the device are
 * brought up before the constructor runs, and the destructor takes them down again. Music is a
 * single loaded Mix_Music kept with its path for replay. An effect takes a chunk from the cache
 * and a free channel, and the id noted for that channel is how a later stop finds it. Music and
 * effects share one pause flag, so sounds started during a pause wait too.
 */
#include "engine/audio/mixer_audio.hpp"

#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/alsa_messages.hpp"
#include "engine/audio/silent_audio.hpp"
#include "engine/base/log.hpp"

namespace eng {
namespace {

bool g_deviceHeld = false;

// Rounds to the nearest step of SDL_mixer's 0..128 scale: 0.5 gives 64.
int mixVolume(float unit) {
  return static_cast<int>(std::lround(unit * MIX_MAX_VOLUME));
}

// Full level on the side panned towards, the other side fading out.
void setPan(int channel, float pan) {
  // Pan 0.25 fades the left side to 255 * 0.75 = 191.25, stored as 191, and leaves the right at
  // 255.
  const auto side = [](float fade) { return static_cast<Uint8>(std::lround(255.f * fade)); };
  const Uint8 left = pan > 0.f ? side(1.f - pan) : 255;
  const Uint8 right = pan < 0.f ? side(1.f + pan) : 255;
  // Both at 255 removes the effect, so a channel never keeps an earlier effect's pan.
  Mix_SetPanning(channel, left, right);
}

}  // namespace

std::unique_ptr<AudioEngine> MixerAudio::open(const FileUtils& files) {
  if (g_deviceHeld) {
    log("audio: the mixer is already open elsewhere; playing nothing here");
    return std::make_unique<SilentAudio>(files);
  }
  quietAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: no audio (%s); playing nothing", SDL_GetError());
    return std::make_unique<SilentAudio>(files);
  }
  const int decoders = Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log("audio: cannot open the audio device (%s); playing nothing", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<SilentAudio>(files);
  }
  if (!(decoders & MIX_INIT_MP3)) log("audio: no mp3 decoder (%s)", Mix_GetError());
  return std::unique_ptr<AudioEngine>(new MixerAudio(files));
}

MixerAudio::MixerAudio(const FileUtils& files) : AudioEngine(files) {
  g_deviceHeld = true;
  // Sized by what SDL_mixer really allocated, so any channel number it hands out is a valid index.
  // 0 marks a channel that has played nothing yet, since real ids start at 1.
  channelEffect_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)), 0);
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  log("audio: SDL_mixer on %s, %d Hz, %d channels out, %zu effect channels",
      SDL_GetCurrentAudioDriver(), frequency, channels, channelEffect_.size());
}

MixerAudio::~MixerAudio() {
  // Music and chunks must be freed while the mixer is still open. chunks_ would otherwise be
  // cleared by its own destructor, which runs after this body has closed the device.
  freeMusic();
  Mix_HaltChannel(-1);
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_deviceHeld = false;
}

void MixerAudio::freeMusic() {
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  musicPath_.clear();
}

void MixerAudio::onPlayMusic(const AudioRequest& request, const std::string& path) {
  Mix_HaltMusic();
  // The same file again reuses the loaded music and just starts it over. The path is stored only
  // after a successful load, so a file that failed is tried afresh next time.
  if (path != musicPath_) {
    freeMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
      log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
      return;
    }
    musicPath_ = path;
  }
  Mix_VolumeMusic(mixVolume(backgroundMusicVolume()));
  if (Mix_PlayMusic(music_, request.loop ? -1 : 0) != 0) {
    log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
    return;
  }
  // Music started while the app is away waits for resumeAll().
  if (paused_) Mix_PauseMusic();
}

void MixerAudio::onSoundFileChanged(const std::string& path) {
  chunks_.forget(path);
  // The next play of the music reads the file again.
  std::error_code ec;
  // `path` is compared as given, so it has to be in canonical form already; only musicPath_ is
  // converted here.
  if (!musicPath_.empty() && std::filesystem::weakly_canonical(musicPath_, ec) == path) freeMusic();
}

void MixerAudio::onStopMusic() {
  freeMusic();
}

void MixerAudio::onMusicVolume(float volume) {
  Mix_VolumeMusic(mixVolume(volume));
}

bool MixerAudio::musicPlaying() const {
  return Mix_PlayingMusic() != 0;
}

bool MixerAudio::onPlayEffect(int id, const AudioRequest& request, const std::string& path) {
  Mix_Chunk* chunk = chunks_.get(path, request.pitch);
  if (!chunk) return false;
  // Choosing the channel first lets its gain and pan be set before the first sample plays.
  const int channel = Mix_GroupAvailable(-1);
  // Going on with -1 would make Mix_Volume change every channel.
  if (channel < 0) {
    log("audio: all %zu channels busy; %s not played", channelEffect_.size(), request.file.c_str());
    return false;
  }
  Mix_Volume(channel, mixVolume(request.gain));
  setPan(channel, request.pan);
  if (Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0) < 0) {
    log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
    return false;
  }
  if (paused_) Mix_Pause(channel);
  channelEffect_[static_cast<std::size_t>(channel)] = id;
  return true;
}

int MixerAudio::channelOf(int id) const {
  for (std::size_t c = 0; c < channelEffect_.size(); ++c) {
    const int channel = static_cast<int>(c);
    // The id alone is not enough, because a slot keeps it after its effect has ended. Mix_Playing
    // also counts paused channels, so an effect can be stopped during a pause.
    if (channelEffect_[c] == id && Mix_Playing(channel)) return channel;
  }
  return -1;
}

void MixerAudio::onStopEffect(int id) {
  const int channel = channelOf(id);
  if (channel >= 0) Mix_HaltChannel(channel);
}

void MixerAudio::onStopAllEffects() {
  Mix_HaltChannel(-1);
}

void MixerAudio::onPauseAll() {
  paused_ = true;
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void MixerAudio::onResumeAll() {
  paused_ = false;
  Mix_Resume(-1);
  Mix_ResumeMusic();
}

}  // namespace eng
