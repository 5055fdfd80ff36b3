// One thing the game asked of the audio, as handed to an observer (the desktop host's trace,
// tests).
#pragma once

#include <string>

namespace eng {

struct AudioRequest {
  enum class Kind {
    Music,           // file, loop
    StopMusic,       //
    MusicVolume,     // volume
    Effect,          // file, loop, pitch, pan, gain
    StopEffect,      // effect
    StopAllEffects,  //
    PauseAll,        //
    ResumeAll,       //
  };

  Kind kind = Kind::Music;
  // The name as the game gave it, not the resolved path.
  std::string file;
  bool loop = false;
  // The music volume after clamping to 0..1.
  float volume = 0.f;
  // After clamping: pitch 0.25..4, pan -1 (left) .. 1 (right), gain 0..1.
  float pitch = 1.f;
  float pan = 0.f;
  float gain = 1.f;
  // The id a StopEffect names.
  int effect = 0;
};

}  // namespace eng
