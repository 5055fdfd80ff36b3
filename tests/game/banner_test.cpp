/*
 * Checks how a screen makes room for the ad banner and what it asks of the host. The banner height
 * and two flags live in the settings, written either by the test or by a host answer passed to
 * HostBridge::receive. setSceneScale then reads them, sets the vertical scale and sends its
 * message, and the tests compare the scale, the sent messages and the log. The fixture fixes the
 * screen at 720 pixels high, so the expected scale is (720 - height) / 720.
 */
#include <gmock/gmock.h>

#include "core/HostBridge.hpp"
#include "core/SettingsKeys.hpp"
#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "support/game_fixture.hpp"

using testing::ElementsAre;
using testing_support::GameTest;

namespace {

// The smallest screen: the base chain and nothing else.
class PlainScreen : public loadAd {};

class BannerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine().view().setFrameSize({1280, 720});
    screen = createScreen<PlainScreen>();
  }
  eng::Ref<PlainScreen> screen;
};

TEST_F(BannerTest, KnownHeightSquashesTheScreenAndShowsTheBanner) {
  // This setting is a flag saying that a height is known, not a scale; the height itself is in
  // adData.
  keys::write(keys::scaleY, true);
  keys::write(keys::adData, 90);
  screen->setSceneScale(screen);
  // (720 - 90) / 720 = 0.875.
  EXPECT_FLOAT_EQ(screen->scaleY(), 0.875f);
  EXPECT_FLOAT_EQ(screen->scaleX(), 1.f);
  EXPECT_EQ(screen->anchorPoint(), (eng::Vec2{0, 0}));
  EXPECT_THAT(sentNames(), ElementsAre("showAd"));
  EXPECT_EQ(logCount("ad size form java 90.000000"), 1);
  EXPECT_EQ(logCount("device scene height 720"), 1);
  EXPECT_EQ(logCount("scale of scene 0.875000"), 1);

  screen->setSceneScale(screen);  // set, not multiplied
  EXPECT_FLOAT_EQ(screen->scaleY(), 0.875f);
  EXPECT_THAT(sentNames(), ElementsAre("showAd", "showAd"));
}

// The host's answer, laid out: a banner may take up to half of the 720-pixel screen; a taller
// one is ignored, so the screen keeps its full height and no banner shows.
TEST_F(BannerTest, TheAnsweredHeightSquashesTheScreenOnlyWhileTheGameKeepsHalfOfIt) {
  // 360 is the last height accepted, leaving exactly half; from 361 on the scale stays 1.
  const std::pair<int, float> cases[] = {{90, 0.875f}, {359, 361.f / 720}, {360, 0.5f},
                                         {361, 1.f},   {719, 1.f},         {720, 1.f}};
  for (const auto& [height, scale] : cases) {
    SCOPED_TRACE(height);
    // Each case must earn the flag from its own answer. Left set, it would let the refused 361 be
    // laid out with the 360 stored by the case before.
    keys::write(keys::scaleY, false);
    sent.clear();
    HostBridge::receive(
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":")" +
        std::to_string(height) + "\"}}");
    // A refused height leaves the scale alone, so the 0.5 of an earlier case would otherwise still
    // be there.
    screen->setScaleY(1.f);
    screen->setSceneScale(screen);
    EXPECT_FLOAT_EQ(screen->scaleY(), scale);
    EXPECT_EQ(sentNames().size(), scale < 1.f ? 2u : 0u) << "hideAd, then showAd when laid out";
  }
}

TEST_F(BannerTest, ZeroHeightKeepsFullHeightButStillShowsTheBanner) {
  keys::write(keys::scaleY, true);
  // With the flag set, 0 counts as a known height: (720 - 0) / 720 = 1.
  keys::write(keys::adData, 0);
  screen->setSceneScale(screen);
  EXPECT_FLOAT_EQ(screen->scaleY(), 1.f);
  EXPECT_THAT(sentNames(), ElementsAre("showAd"));
}

TEST_F(BannerTest, WithoutAHeightAnAllowedBannerIsAskedFor) {
  keys::write(keys::bannerAllowed, true);
  screen->setSceneScale(screen);
  EXPECT_THAT(sent, ElementsAre(
      R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"));
  EXPECT_FLOAT_EQ(screen->scaleY(), 1.f);
}

TEST_F(BannerTest, NeitherAllowedNorKnownDoesNothing) {
  // A scale other than 1 shows that the call leaves it untouched rather than resetting it.
  screen->setScaleY(0.5f);
  screen->setSceneScale(screen);
  EXPECT_TRUE(sent.empty());
  EXPECT_FLOAT_EQ(screen->scaleY(), 0.5f);
  EXPECT_EQ(logCount("scale of scene"), 0);
}

TEST_F(BannerTest, InterstitialRequestEnablesTheMenuAndAsksTheHost) {
  auto item = eng::MenuItem::create("soundOn.png", "soundOn.png", nullptr);
  auto menu = eng::Menu::create({item});
  // Disabled first, so that the enabling can be seen.
  menu->setEnabled(false);
  screen->loadInterAd(screen, menu);
  EXPECT_TRUE(menu->isEnabled());
  // Without a menu the request still goes out, hence two equal messages below.
  screen->loadInterAd(screen, nullptr);
  EXPECT_THAT(sent, ElementsAre(
      R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})",
      R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})"));
}

}  // namespace
