/*
 * Checks how a screen built on loadAd follows the stored sound setting. The setting is read when
 * the screen is created and becomes a music volume of 0 or 1, so the tests write keys::soundState
 * before they call createScreen. It decides whether background music starts, while effects play
 * regardless. The button tests run the screen in a scene of its own, add the button and tap it,
 * then compare the stored key, the volume and the button's picture.
 */
#include <gmock/gmock.h>

#include "core/ScreenFactory.hpp"
#include "core/SettingsKeys.hpp"
#include "core/loadAd.hpp"
#include "support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class PlainScreen : public loadAd {};

class SoundTest : public GameTest {
 protected:
  // Taps the sound button where it is drawn.
  void pressSoundButton(loadAd& screen) {
    // The point is in the button's own space and is converted to the world, so the tap lands on
    // the button wherever it was placed.
    tap(screen.soundButton()->convertToWorldSpace({38, 38}));
  }
  eng::Layer* stage(const eng::Ref<PlainScreen>& screen) {
    auto scene = eng::Scene::create();
    scene->addChild(screen);
    director().runWithScene(scene);
    return screen;
  }
};

TEST_F(SoundTest, FirstHoldersOfAFreshInstallReadMusicOffLaterOnesOn) {
  auto first = createScreen<PlainScreen>();
  // Nothing has been stored yet, and the missing key reads as off.
  EXPECT_FALSE(first->isMusicOn());
  EXPECT_EQ(engine().audio().backgroundMusicVolume(), 0.f);
  keys::write(keys::soundState, true);
  auto later = createScreen<PlainScreen>();
  EXPECT_TRUE(later->isMusicOn());
  EXPECT_EQ(engine().audio().backgroundMusicVolume(), 1.f);
}

TEST_F(SoundTest, MusicPlaysOnlyWhenOnEffectsAlways) {
  auto off = createScreen<PlainScreen>();
  off->playbackGroundMusic("demo/tune.mp3");
  EXPECT_EQ(audio().music(), "");
  off->playEffect("demo/pop.mp3", false);
  // Must hold before the element below is read, and also shows that the refused music left no
  // effect behind.
  ASSERT_EQ(audio().playedEffects().size(), 1u);
  EXPECT_EQ(audio().playedEffects()[0].file, "demo/pop.mp3");
  EXPECT_EQ(audio().playedEffects()[0].gain, 1.f);
  keys::write(keys::soundState, true);
  auto on = createScreen<PlainScreen>();
  on->playbackGroundMusic("demo/tune.mp3");
  EXPECT_EQ(audio().music(), "demo/tune.mp3");
  EXPECT_TRUE(audio().musicLoops());
}

TEST_F(SoundTest, ButtonTogglesMusicAndRemembersIt) {
  keys::write(keys::soundState, true);
  auto screen = createScreen<PlainScreen>();
  stage(screen);
  screen->addSoundButton(700, 70, screen);
  EXPECT_EQ(screen->soundButton()->normalSprite()->picture(), "soundOn.png");
  pressSoundButton(*screen);
  EXPECT_FALSE(keys::read(keys::soundState));
  EXPECT_EQ(engine().audio().backgroundMusicVolume(), 0.f);
  EXPECT_EQ(screen->soundButton()->normalSprite()->picture(), "soundOff.png");
  EXPECT_EQ(screen->soundButton()->selectedSprite()->picture(), "soundOff.png");
  // Lets the press animation finish before the second tap; the closed-gate test below shows the
  // scale back at 1 after 15 frames.
  stepFrames(15);
  pressSoundButton(*screen);
  EXPECT_TRUE(keys::read(keys::soundState));
  EXPECT_EQ(engine().audio().backgroundMusicVolume(), 1.f);
  EXPECT_EQ(logCount("missing picture"), 0);
}

TEST_F(SoundTest, ButtonWithTheGateClosedAnimatesAndChangesNothing) {
  keys::write(keys::soundState, true);
  auto screen = createScreen<PlainScreen>();
  stage(screen);
  screen->addSoundButton(700, 70, screen);
  screen->disableSceneTouch();
  // Creating the screen has already recorded writes, so they are dropped to leave just what the
  // press would store.
  writes.clear();
  pressSoundButton(*screen);
  stepFrames(3);
  EXPECT_LT(screen->soundButton()->scaleX(), 1.f) << "the press animation runs";
  stepFrames(12);
  EXPECT_FLOAT_EQ(screen->soundButton()->scaleX(), 1.f);
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(screen->isMusicOn());
  EXPECT_EQ(screen->soundButton()->normalSprite()->picture(), "soundOn.png");
}

TEST_F(SoundTest, HiddenButtonIgnoresTouchesAndOnlyItsOwnButtonToggles) {
  auto screen = createScreen<PlainScreen>();
  screen->hideSoundBtn();  // nothing added yet: nothing happens
  stage(screen);
  screen->addSoundButton({700, 70}, screen);
  screen->hideSoundBtn();
  // False means that nothing took the touch.
  EXPECT_FALSE(tap(screen->soundButton()->convertToWorldSpace({38, 38})));
  screen->showSoundBtn();
  // Has the button's own picture, so the callback can tell it apart by identity alone. The key was
  // off from the start and must still be off.
  auto stranger = eng::MenuItem::create("soundOn.png", "soundOn.png", nullptr);
  screen->menuSoundCallback(stranger);
  EXPECT_FALSE(keys::read(keys::soundState));
}

}  // namespace
