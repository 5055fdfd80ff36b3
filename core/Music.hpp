// The sound holder: background music, effects and the on-screen sound button that switches the
// music on and off (and remembers it in the settings).
#pragma once

#include <string>

#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/menu.hpp"

namespace eng {
class SettingsStore;
}

class Music {
 public:
  // Reads the stored sound states and sets the music volume to match.
  Music();

  void playbackGroundMusic(const std::string& file);
  void setbackGroundMusicVolume(float volume);
  void playEffect(const std::string& file, bool loop);
  void stopAllEffect();

  void addSoundButton(float x, float y, eng::Node* layer);
  void addSoundButton(eng::Vec2 position, eng::Node* layer);
  void showSoundBtn();
  void hideSoundBtn();
  void menuSoundCallback(eng::MenuItem* sender);
  void toggleSound();

  bool isMusicOn() const { return musicOn_; }
  eng::MenuItem* soundButton() const { return soundButton_; }

 private:
  void showPicture(const char* picture);

  bool musicOn_ = false;
  bool effectsOn_ = false;  // kept as the settings say; effects always play
  eng::Ref<eng::MenuItem> soundButton_;
  eng::Ref<eng::Menu> soundMenu_;
  eng::SettingsStore* store_ = nullptr;
};
