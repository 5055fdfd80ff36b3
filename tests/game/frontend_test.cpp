/*
 * Drives the front end in virtual time, from launch through splash, menu and level selection into
 * a job, by tapping nodes and pressing the back key as a player would. Most checks compare what
 * piled up meanwhile: effects played, messages sent, pages opened and the screen now running.
 * Effects accumulate until they are forgotten, so a test clears them just before the tap it wants
 * to judge. Waits are counted in frames of 1/30 s and matter as much as the taps, because buttons
 * arrive late and the touch gate opens and closes on timers.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "ads/mainAd.hpp"
#include "core/SettingsKeys.hpp"
#include "core/StoreAddresses.hpp"
#include "levels/GamePlaySceneCleaning.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlayScenePool.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"
#include "screens/Policy.hpp"
#include "screens/Splash.hpp"
#include "support/game_flow.hpp"

using testing::ElementsAre;
using testing_support::GameFlowTest;

namespace {

class FrontEndTest : public GameFlowTest {
 protected:
  void SetUp() override {
    GameFlowTest::SetUp();
    // The tests here need no audio observer: they read the played effects back from the audio
    // object through effects().
    audio().setObserver(nullptr);
  }
  // From launch to the main menu, its buttons arrived (the intro brings them in).
  MainMenu* toMainMenu() {
    launch();
    // An ASSERT cannot be used in a function that returns a value, so a failure here goes on and
    // the caller may get null.
    EXPECT_TRUE(stepUntilScreen<MainMenu>());
    stepUntil(director().time() + 2.5);
    return screen<MainMenu>();
  }
  eng::Node* treeChild(const char* name) {
    eng::Scene* scene = director().runningScene();
    eng::Node* found = nullptr;
    // The walk does not stop at a match, so the test on found keeps the first node drawn when
    // several share a name. The result is null when none matches.
    scene->visitInDrawOrder([&](eng::Node& n) {
      if (!found && n.name() == name) found = &n;
    });
    return found;
  }
  int count(const std::vector<std::string>& all, const std::string& one) {
    return static_cast<int>(std::count(all.begin(), all.end(), one));
  }
  std::vector<std::string> effects() {
    std::vector<std::string> files;
    for (const auto& e : audio().playedEffects()) files.push_back(e.file);
    return files;
  }
};

TEST_F(FrontEndTest, EveryLaunchGoesThroughTheSplashToTheMenuWithMusicOn) {
  // Both keys start at the opposite of what the splash must find, so the checks below pass only if
  // the launch itself wrote them.
  keys::write(keys::soundState, false);
  keys::write(keys::bannerAllowed, true);
  bool checkedAtSplash = false;
  // The keys are read at the moment the splash enters, before later frames can change them. The
  // flag proves that the checks inside the observer ran at all.
  director().setSceneObserver([&](eng::SceneEvent e, eng::Scene& scene) {
    if (e == eng::SceneEvent::Entered && dynamic_cast<Splash*>(scene.children()[0].get())) {
      EXPECT_TRUE(keys::read(keys::soundState));
      EXPECT_FALSE(keys::read(keys::bannerAllowed));
      checkedAtSplash = true;
    }
  });
  launch();
  ASSERT_TRUE(stepUntilScreen<Splash>());
  EXPECT_TRUE(checkedAtSplash);
  ASSERT_TRUE(stepUntilScreen<MainMenu>());
  EXPECT_EQ(audio().music(), "bg.mp3");
  EXPECT_EQ(engine().audio().backgroundMusicVolume(), 1.f);
  EXPECT_EQ(logCount("missing"), 0) << "every asset and node the screens name exists";
}

// A finger on the middle, on where the menu's play button comes, and in a corner, and the back
// key, every frame from the launch until the menu comes: none is taken, none sends, writes or
// plays anything, and the splash still lasts its 1 s wait and 3.5333 s of loading animation.
TEST_F(FrontEndTest, TouchesDoNothingDuringTheLaunchAndSplash) {
  // Minus one stands for not seen yet, since 0 is a valid time.
  double splashAt = -1, menuAt = -1;
  director().setSceneObserver([&](eng::SceneEvent e, eng::Scene& scene) {
    if (e != eng::SceneEvent::Entered || scene.children().empty()) return;
    if (dynamic_cast<Splash*>(scene.children()[0].get())) splashAt = director().time();
    if (dynamic_cast<MainMenu*>(scene.children()[0].get())) menuAt = director().time();
  });
  launch();
  const eng::Vec2 places[] = {{640, 360}, {640, 600}, {60, 60}};
  int touched = 0;
  // The loop ends when the menu enters, or after 600 frames (20 s) if it never does.
  for (int frame = 0; menuAt < 0 && frame < 30 * 20; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // Fresh copies each frame tie a failure to the frame whose touches caused it, before the next
    // step adds anything of its own.
    const std::vector<std::string> sentBefore = sent, writesBefore = writes;
    const std::size_t effectsBefore = audio().playedEffects().size();
    for (const eng::Vec2& p : places) EXPECT_FALSE(tap(p)) << p.x << "," << p.y;
    pressBack();
    touched += 1;
    EXPECT_EQ(sent, sentBefore);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(audio().playedEffects().size(), effectsBefore);
    stepFrames(1);
  }
  ASSERT_GE(splashAt, 0.0) << "the splash came";
  ASSERT_GE(menuAt, 0.0) << "the menu came";
  // The splash lasts 4.5333 s, which is 136 frames, so more than 120 touched frames is a cautious
  // lower bound.
  EXPECT_GT(touched, 4 * 30) << "the touches went on all through the splash";
  // Screens change on whole frames, so the measured span may be off by one frame, plus a little
  // for rounding.
  EXPECT_NEAR(menuAt - splashAt, 1.0 + 3.5333, 1.0 / 30 + 1e-6) << "no touch cut the splash short";
  EXPECT_TRUE(effects().empty()) << "neither scene plays an effect, touched or not";
}

TEST_F(FrontEndTest, ABannerAnsweredDuringTheLaunchSquashesTheSplashAndTheMenu) {
  launch();
  // The answer comes before either screen exists, so it has to outlast the change from splash to
  // menu. A banner of 90 leaves seven eighths of the height, 0.875.
  answerBanner(90);
  stepFrames(1);
  ASSERT_TRUE(stepUntilScreen<Splash>());
  EXPECT_FLOAT_EQ(screen<Splash>()->scaleY(), 0.875f);
  ASSERT_TRUE(stepUntilScreen<MainMenu>());
  EXPECT_FLOAT_EQ(screen<MainMenu>()->scaleY(), 0.875f);
  EXPECT_GE(count(sentNames(), "showAd"), 2);
}

TEST_F(FrontEndTest, TheMenuAsksForABannerAndTheAnswerSquashesTheNextScreen) {
  MainMenu* menu = toMainMenu();
  ASSERT_NE(menu, nullptr);
  // No answer has come yet, so the menu stands at full height; the answer below is judged on the
  // screen that follows it.
  EXPECT_FLOAT_EQ(menu->scaleY(), 1.f);
  EXPECT_EQ(count(sentNames(), "hideAd"), 1);
  // The whole message is compared here, parameters included, where sentNames() would give its name
  // alone.
  EXPECT_GE(count(sent, R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"), 1);
  answerBanner(90);
  stepFrames(1);
  ASSERT_TRUE(tapNode(treeChild("play")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  EXPECT_FLOAT_EQ(screen<GamePlaySceneLevelSelection>()->scaleY(), 0.875f);
  // On the squashed screen a tap on the drawn button, the top row included, still selects it
  // (the other buttons are tried in the route table), and the job it starts is squashed too.
  audio().forgetPlayedEffects();
  EXPECT_TRUE(tapNode(treeChild("btn5")));
  EXPECT_THAT(effects(), ElementsAre("sounds/selection.mp3"));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneDressUp>(1.0));
  EXPECT_FLOAT_EQ(screen<GamePlaySceneDressUp>()->scaleY(), 0.875f);
}

TEST_F(FrontEndTest, TwoQuickTapsOnALevelButtonStartItOnce) {
  toMainMenu();
  ASSERT_TRUE(tapNode(treeChild("play")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  stepFrames(60);
  audio().forgetPlayedEffects();
  // The same node serves both taps. One frame after the first, the selection is still there, so
  // the second tap really lands on the button.
  eng::Node* button = treeChild("btn1");
  EXPECT_TRUE(tapNode(button));
  stepFrames(1);
  EXPECT_FALSE(tapNode(button)) << "the second tap finds the screen deaf";
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneCleaning>(1.0));
  // The pointer is kept to tell this level from another of the same class: a second start would
  // put a different object on stage.
  GamePlaySceneCleaning* level = screen<GamePlaySceneCleaning>();
  stepFrames(30);
  EXPECT_EQ(screen<GamePlaySceneCleaning>(), level) << "no second level replaces the first";
  EXPECT_FALSE(director().isInTransition());
  EXPECT_EQ(count(effects(), "sounds/selection.mp3"), 1);
}

TEST_F(FrontEndTest, ExitConfirmationClosesTheGateUntilHalfASecondAfterItCloses) {
  toMainMenu();
  // The wait matters because the end of that sequence opens the touch gate, which would bring the
  // menu back to life behind the open box.
  stepFrames(130);  // past the overlay's 4 s creation sequence
  mainAd* overlay = screen<MainMenu>()->overlay();
  ASSERT_NE(overlay, nullptr);
  eng::Node* text = treeChild("text");
  ASSERT_NE(text, nullptr);
  const eng::Vec2 closedAt = centreOf(text);
  EXPECT_TRUE(closedAt.y > 640 || closedAt.y < 0 || closedAt.x < 0 || closedAt.x > 960)
      << "closed, the box is out of reach";

  pressBack();
  EXPECT_TRUE(overlay->isExitOpen());
  EXPECT_FALSE(treeChild("privacyBtn")->isVisible());
  stepFrames(30);
  const eng::Vec2 openAt = centreOf(text);
  EXPECT_TRUE(openAt.x > 0 && openAt.x < 960 && openAt.y > 0 && openAt.y < 640) << "open, it is on screen";
  audio().forgetPlayedEffects();
  tapNode(treeChild("play"));
  stepFrames(30);
  EXPECT_TRUE(screen<MainMenu>()) << "menu buttons are dead while it is open";
  EXPECT_TRUE(effects().empty());

  pressBack();  // closes
  EXPECT_FALSE(overlay->isExitOpen());
  // The first tap falls 10 frames (0.33 s) after closing, inside the 0.5 s. The 30 frames after it
  // give a wrongly taken tap time to change the screen. With 20 more, the last tap comes 2 s after
  // closing.
  stepFrames(10);
  tapNode(treeChild("play"));
  stepFrames(30);
  EXPECT_TRUE(screen<MainMenu>()) << "still dead within the 0.5 s";
  stepFrames(20);
  tapNode(treeChild("play"));
  // Nothing was forgotten since the box opened, so a single entry also shows that the two dead
  // taps made no sound.
  EXPECT_THAT(effects(), ElementsAre("sounds/selection.mp3"));
  EXPECT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
}

TEST_F(FrontEndTest, NoClosesYesQuits) {
  toMainMenu();
  pressBack();
  stepFrames(30);
  tapNode(treeChild("no"));
  EXPECT_FALSE(screen<MainMenu>()->overlay()->isExitOpen());
  // One second lets the 0.5 s gate run out before the back key is pressed again.
  stepFrames(30);
  EXPECT_FALSE(director().hasEnded());
  pressBack();
  stepFrames(30);
  tapNode(treeChild("yes"));
  EXPECT_TRUE(director().hasEnded());
}

TEST_F(FrontEndTest, TheCreationSequenceReopensTheGateBehindAnOpenConfirmation) {
  toMainMenu();
  pressBack();  // within 4 s of the overlay's creation
  EXPECT_FALSE(keys::read(keys::touchState));
  // The menu has been up for about 2.5 s, so 120 frames more bring it to about 6.5 s, well past
  // the 4 s.
  stepFrames(120);
  EXPECT_TRUE(screen<MainMenu>()->overlay()->isExitOpen());
  EXPECT_TRUE(keys::read(keys::touchState)) << "the 4 s sequence opened it again";
  tapNode(treeChild("play"));
  EXPECT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>()) << "the menu reacts behind the open box";
}

TEST_F(FrontEndTest, OverlappingMoreAppsAndRateOpenBothPagesInThatOrder) {
  toMainMenu();
  stepFrames(130);
  eng::Node* moreApps = treeChild("moreApps");
  eng::Node* rate = treeChild("rate");
  // With the same position and anchor the two buttons overlap, so a single tap reaches both.
  rate->setPosition(moreApps->position());
  rate->setAnchorPoint(moreApps->anchorPoint());
  EXPECT_TRUE(tapNode(moreApps));
  EXPECT_THAT(urls, ElementsAre(StoreAddresses::moreApps(), StoreAddresses::rate()));
  EXPECT_TRUE(screen<MainMenu>()) << "the menu stays";
}

TEST_F(FrontEndTest, EverySelectionVisitAsksForAnInterstitialAndHomeLeadsBack) {
  toMainMenu();
  EXPECT_TRUE(tapNode(treeChild("play")));
  EXPECT_FALSE(tap({480, 320})) << "after play, touches do nothing until the selection arrives";
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  EXPECT_EQ(count(sentNames(), "callChartBoostInterAd"), 1);
  pressBack();  // the back key does nothing here
  EXPECT_TRUE(screen<GamePlaySceneLevelSelection>());

  eng::Node* home = nullptr;
  // The home button is looked up by its picture among the screen's direct children, not by node
  // name.
  for (const auto& c : screen<GamePlaySceneLevelSelection>()->children())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->picture() == "home.png") home = s;
  // The touch is reported as not kept, yet it still acts: the menu follows.
  EXPECT_FALSE(tapNode(home)) << "home does not keep the touch";
  ASSERT_TRUE(stepUntilScreen<MainMenu>());
  // This is a new menu, so its buttons need the same time to arrive as in toMainMenu().
  stepUntil(director().time() + 2.5);
  EXPECT_TRUE(tapNode(treeChild("play")));
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneLevelSelection>());
  EXPECT_EQ(count(sentNames(), "callChartBoostInterAd"), 2);
  EXPECT_EQ(logCount("missing"), 0);
}

}  // namespace
