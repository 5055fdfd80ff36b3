/*
 * Launches the application inside the game fixture and checks what the launch leaves behind: the
 * settings it writes, the request it sends, the first screen, the view, the frame clock and the
 * search paths. The tests set the state that could hide a missing step before they launch, then
 * read the results from the engine and the stored keys.
 */
#include <gmock/gmock.h>

#include "app/Application.hpp"
#include "core/SettingsKeys.hpp"
#include "screens/Policy.hpp"
#include "support/game_fixture.hpp"

using testing::ElementsAre;
using testing_support::GameTest;

namespace {

class LaunchTest : public GameTest {
 protected:
  // The Application is a temporary that is gone when the statement ends, so the tests afterwards
  // read the director, the view and the keys, not the object.
  void launch() { ASSERT_TRUE(Application().applicationDidFinishLaunching()); }
};

// The match is on the whole sequence, so an extra, missing or moved write fails it; touchState is
// expected twice.
TEST_F(LaunchTest, WritesTheLaunchSettingsInOrderAndAsksForABanner) {
  launch();
  EXPECT_THAT(writes, ElementsAre("justOnce=true", "touchState=true", "scaleY=false", "adData=0",
                                  "soundState=true", "effectState=true", "firstStart=true",
                                  "touchState=true", "bannerAllowed=false", "useCase=2", "load=5",
                                  "show=1", "isAdLoaded=false", "unityAdLoaded=false"));
  EXPECT_THAT(sent, ElementsAre(R"({"calling_method_name":"loadAdMobBanner"})"));
  ASSERT_NE(director().runningScene(), nullptr);
  EXPECT_NE(dynamic_cast<Policy*>(director().runningScene()->children()[0].get()), nullptr);
  EXPECT_FALSE(director().isInTransition()) << "the first scene runs without a transition";
}

TEST_F(LaunchTest, SetsUpTheViewClockAndSearchPaths) {
  engine().view().setFrameSize({1280, 720});
  director().setAnimationInterval(1.0 / 60);
  launch();
  EXPECT_EQ(director().animationInterval(), 1.0 / 30);
  EXPECT_EQ(engine().view().designSize(), (eng::Size{960, 640}));
  EXPECT_FALSE(engine().view().showsFrameStatistics());
  // A 1280x720 frame over the 960x640 design gives 720 / 640 = 1.125 vertically.
  EXPECT_FLOAT_EQ(engine().view().scaleY(), 1.125f);
  const auto& paths = engine().files().searchPaths();
  // The size must hold before the last six entries are taken, since end() - 6 on a shorter vector
  // is undefined.
  ASSERT_GE(paths.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(paths.end() - 6, paths.end()),
              ElementsAre("Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"));
  const auto attributes = Application::contextAttributes();
  EXPECT_EQ(attributes.depth, 24);
  EXPECT_EQ(attributes.stencil, 8);
  EXPECT_EQ(attributes.alpha, 8);
}

TEST_F(LaunchTest, KeepsAViewTheHostMadeAndOpensOneOtherwise) {
  launch();
  EXPECT_EQ(engine().view().name(), "thisGame");
  director().shutdown();
  engine().view().open("host");
  launch();
  EXPECT_EQ(engine().view().name(), "host");
}

TEST_F(LaunchTest, EveryLaunchResetsWhatThePreviousRunLeft) {
  // Each key starts at the opposite of what the launch writes, so a skipped reset shows.
  keys::write(keys::isAdLoaded, true);
  keys::write(keys::unityAdLoaded, true);
  keys::write(keys::soundState, false);
  keys::write(keys::scaleY, true);
  keys::write(keys::bannerAllowed, true);
  launch();
  EXPECT_FALSE(keys::read(keys::isAdLoaded));
  EXPECT_FALSE(keys::read(keys::unityAdLoaded));
  EXPECT_TRUE(keys::read(keys::soundState));
  EXPECT_FALSE(keys::read(keys::scaleY));
  EXPECT_FALSE(keys::read(keys::bannerAllowed));
}

TEST_F(LaunchTest, BackgroundStopsOnlyTheFrameLoop) {
  launch();
  engine().audio().playBackgroundMusic("bg.mp3", true);
  Application app;
  app.applicationDidEnterBackground();
  EXPECT_FALSE(director().stepFrame());
  EXPECT_FALSE(audio().isPaused()) << "audio is the platform's business";
  app.applicationWillEnterForeground();
  EXPECT_TRUE(director().stepFrame());
}

}  // namespace
