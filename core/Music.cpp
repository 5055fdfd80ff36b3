/*
 * Reads the sound state from the settings when built, then keeps its own copy, which toggleSound()
 * changes and writes back. Switching the music off sets its volume to 0 and does not stop the
 * track. The button is optional: until addSoundButton() is called, showing, hiding and toggling
 * work without it.
 */
#include "core/Music.hpp"

#include "core/SettingsKeys.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/platform/engine.hpp"

namespace {
constexpr const char* kSoundOn = "soundOn.png";
constexpr const char* kSoundOff = "soundOff.png";
eng::AudioEngine& audio() { return eng::Engine::current().audio(); }
}  // namespace

Music::Music() : store_(&eng::Engine::current().settings()) {
  musicOn_ = keys::read(keys::soundState);
  effectsOn_ = keys::read(keys::effectState);
  setbackGroundMusicVolume(musicOn_ ? 1.f : 0.f);
}

void Music::playbackGroundMusic(const std::string& file) {
  // With the music off the request is dropped, not kept for later: toggleSound() changes the
  // volume and starts no file.
  if (musicOn_) audio().playBackgroundMusic(file, true);
}

void Music::setbackGroundMusicVolume(float volume) { audio().setBackgroundMusicVolume(volume); }

void Music::playEffect(const std::string& file, bool loop) { audio().playEffect(file, loop, 1.f, 0.f, 1.f); }

void Music::stopAllEffect() { audio().stopAllEffects(); }

void Music::addSoundButton(float x, float y, eng::Node* layer) { addSoundButton(eng::Vec2{x, y}, layer); }

void Music::addSoundButton(eng::Vec2 position, eng::Node* layer) {
  const char* picture = musicOn_ ? kSoundOn : kSoundOff;
  // The callback captures this, so the holder has to be alive whenever the button can be tapped.
  soundButton_ = eng::MenuItem::create(picture, picture, [this](eng::MenuItem* sender) { menuSoundCallback(sender); });
  soundButton_->setPosition(position);
  soundMenu_ = eng::Menu::create({soundButton_});
  // With the menu at the origin, the button's position reads as a position in the layer.
  soundMenu_->setPosition(0, 0);
  if (layer) layer->addChild(soundMenu_, 2);
}

void Music::showSoundBtn() {
  if (!soundMenu_) return;
  soundMenu_->setVisible(true);
  soundMenu_->setEnabled(true);
}

void Music::hideSoundBtn() {
  if (!soundMenu_) return;
  soundMenu_->setVisible(false);
  soundMenu_->setEnabled(false);
}

void Music::menuSoundCallback(eng::MenuItem* sender) {
  // A second addSoundButton() replaces soundButton_, after which taps on the earlier button are
  // ignored.
  if (sender && sender == soundButton_.get()) toggleSound();
}

void Music::showPicture(const char* picture) {
  // The button must exist; toggleSound() checks that before calling.
  soundButton_->setNormalPicture(picture);
  soundButton_->setSelectedPicture(picture);
}

void Music::toggleSound() {
  const bool gateOpen = keys::read(keys::touchState);
  if (soundButton_) {
    soundButton_->runAction(eng::Sequence::create(
        {eng::Eased::create(eng::Easing::CubicInOut, eng::ScaleTo::create(0.2, 0.8f)),
         eng::Eased::create(eng::Easing::CubicInOut, eng::ScaleTo::create(0.2, 1.0f))}));
  }
  // With the touch gate closed the button still plays its 0.4 s shrink and return, but the music
  // state, the setting and the picture stay as they are.
  if (!gateOpen) return;
  musicOn_ = !musicOn_;
  keys::write(keys::soundState, musicOn_);
  setbackGroundMusicVolume(musicOn_ ? 1.f : 0.f);
  if (soundButton_) showPicture(musicOn_ ? kSoundOn : kSoundOff);
}
