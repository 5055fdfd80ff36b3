// The reception desk, played through touches in virtual time.
#include <gmock/gmock.h>

#include "core/SettingsKeys.hpp"
#include "reception_fixture.hpp"
#include "screens/MainMenu.hpp"

using testing::ElementsAre;
using testing_support::ReceptionTest;
using Desk = GamePlaySceneReceptionCleaning;
using Tool = Desk::Tool;

namespace {

TEST_F(ReceptionTest, OpensWithThePanelAndTheReceptionistAtWork) {
  EXPECT_FALSE(desk()->isSlotReady(1));
  // The panel is not ready yet, so this early touch on a piece of litter must have no effect; the
  // single sound expected below confirms that.
  EXPECT_TRUE(down(at("b1"))) << "a touch that hits nothing is still kept";
  up();
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(1); }, 5.0));
  EXPECT_THAT(heard, ElementsAre("sounds/at plane cleanup.mp3"));
  EXPECT_EQ(main()->currentAnimation(), "gridIn");
  EXPECT_EQ(desk()->characterTimeline(0)->currentAnimation(), "write") << "she writes from 0.5 s on";
  // The result is ignored on purpose: the comparison after it fails with the name of the animation
  // actually playing.
  until([&] { return desk()->characterTimeline(0)->currentAnimation() == "Breathing"; }, 7.0);
  EXPECT_EQ(desk()->characterTimeline(0)->currentAnimation(), "Breathing");
  for (const char* hidden : {"dustTool", "box1", "hand1", "hand2", "hand3", "handd1", "handd2"})
    EXPECT_FALSE(part(hidden)->isVisible()) << hidden;
  EXPECT_FALSE(desk()->characterTimeline(1)->isPlaying()) << "the guests wait";
  EXPECT_EQ(logCount("missing"), 0) << "every node, picture and sound the level names exists";
}

TEST_F(ReceptionTest, TheClothsRubbingSoundComesOnItsTwelfthRubAfterTheEightDrops) {
  // The cloth becomes ready only after these steps, and each needs the one before it, so a fatal
  // failure must end the test here.
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_NO_FATAL_FAILURE(throwAllItems());
  ASSERT_NO_FATAL_FAILURE(bringSpray());
  ASSERT_NO_FATAL_FAILURE(sprayTheSpot());
  heard.clear();
  ASSERT_TRUE(down("grid/btn3"));
  EXPECT_TRUE(part("dustTool")->isVisible());
  EXPECT_FALSE(part("grid/btn3/item")->isVisible());
  EXPECT_TRUE(part("hand1")->isVisible()) << "the hints show the spots still dirty";
  // Eleven moves stay silent and the twelfth brings the sound, so the two calls pin the exact
  // count.
  rubOn("dust1", 11);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 0);
  EXPECT_FALSE(part("hand1")->isVisible()) << "rubbing hides the hints";
  rubOn("dust1", 1);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 1);
  up();
  stepSeconds(0.5);
  EXPECT_FALSE(part("dustTool")->isVisible()) << "a release puts the cloth back in its slot";
  EXPECT_TRUE(part("grid/btn3/item")->isVisible());
  // A release before the spot is done does not use the cloth up; it can be taken again.
  EXPECT_TRUE(desk()->isReady(Tool::Cloth));
}

// A target fades by 2 a move and is done when it starts a move below its step's threshold.
TEST_F(ReceptionTest, ASpotIsDoneOnItsHundredAndFourthRubAndThePaintOnItsHundredAndNineteenth) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_NO_FATAL_FAILURE(throwAllItems());
  ASSERT_NO_FATAL_FAILURE(bringSpray());
  ASSERT_NO_FATAL_FAILURE(sprayTheSpot());
  ASSERT_TRUE(down("grid/btn3"));
  // The finger stays down from here through all the spots. After 103 moves the opacity is 255 -
  // 206 = 49, low enough for the next move to finish the spot.
  rubOn("dust1", 103);
  EXPECT_EQ(part("dust1")->opacity(), 255 - 2 * 103);
  heard.clear();
  // The 104th move does not fade by 2 to 47: it clears the spot at once, resets the counter for
  // the next target and stops the effects.
  rubOn("dust1", 1);
  EXPECT_EQ(part("dust1")->opacity(), 0);
  EXPECT_EQ(desk()->rubCounter(), 0);
  EXPECT_THAT(heard, ElementsAre("stop"));
  // The first spot is already done, so the loop starts at 2; each spot needs its own full count
  // because the counter was reset.
  for (int i = 2; i <= Desk::kDustSpots; ++i) rubOn("dust" + std::to_string(i), 104);
  up();
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(4); }, 2.0));
  ASSERT_NO_FATAL_FAILURE(scrubMarks());
  ASSERT_TRUE(down("grid/btn5"));
  up();
  ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Brush); }, 2.0));
  ASSERT_TRUE(down("paintBrush"));
  // The paint must fade further than a spot: 118 moves leave 255 - 236 = 19, and the brush is
  // still in use. The 119th move starts from 19 and finishes it.
  rubOn("paint", 118);
  EXPECT_TRUE(desk()->isReady(Tool::Brush));
  heard.clear();
  rubOn("paint", 1);
  EXPECT_EQ(part("paint")->opacity(), 0);
  EXPECT_FALSE(desk()->isReady(Tool::Brush));
  EXPECT_EQ(desk()->rubCounter(), 0);
  EXPECT_EQ(heard.front(), "stop") << "effects stop before the completion sound";
  EXPECT_EQ(heardCount("sounds/completion.mp3"), 1);
}

// Two fingers' worth of touches in one frame, a release during a drop, home in the middle.
TEST_F(ReceptionTest, StormsAndReleasesMidStepLeaveNothingStuck) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  // Touches are sent with explicit ids because down() and up() stand for one finger. The fingers
  // lift in the reverse order of landing.
  for (int id : {1, 2}) events().dispatchTouch(eng::TouchPhase::Began, id, at("b1"));
  for (int id : {2, 1}) events().dispatchTouch(eng::TouchPhase::Ended, id, at("b1"));
  ASSERT_TRUE(down("b2"));
  move(at("dummy"));
  up();  // released during its drop sequence
  // A drop keeps the gate closed for 1.5 s, so 1.6 s leaves only a small margin.
  ASSERT_TRUE(until([] { return keys::read(keys::touchState); }, 1.6)) << "the gate opens again";
  // Piece 1 was touched but never dropped, so it still has to be thrown. Piece 2 went in above and
  // is left out: slot 2 opens only if that interrupted drop was counted.
  ASSERT_NO_FATAL_FAILURE(throwItem(1));
  for (int n = 3; n <= Desk::kItems; ++n) ASSERT_NO_FATAL_FAILURE(throwItem(n));
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(2); }, 3.0)) << "every piece counted once";
  EXPECT_FALSE(down(desk()->homeButton()->position())) << "home leaves at any step";
  EXPECT_TRUE(stepUntilScreen<MainMenu>(1.0));
}

TEST_F(ReceptionTest, KeysAndFilesGoOneAtATimeAndABadDropSlidesBackToItsBlink) {
  ASSERT_NO_FATAL_FAILURE(playUpToTheBox());
  heard.clear();
  ASSERT_TRUE(down("box"));
  up();
  EXPECT_THAT(heard, ElementsAre("sounds/completion.mp3")) << "the box's own sound, not the selection's";
  EXPECT_FALSE(part("box")->isVisible());
  EXPECT_TRUE(part("box1")->isVisible());
  ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Pen1); }, 1.0));
  drag("pen1", "file1");
  ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Pen2); }, 3.0));
  drag("pen2", "file1");
  ASSERT_TRUE(until([&] { return desk()->isInRowReady(Desk::Keys, 0); }, 3.0));
  EXPECT_EQ(main()->currentAnimation(), "key1");
  EXPECT_TRUE(main()->isLooping());
  for (int i = 1; i < Desk::kInRow; ++i) EXPECT_FALSE(desk()->isInRowReady(Desk::Keys, i));

  // The resting place is noted before the key is touched, to compare with where it returns.
  const eng::Vec2 home = part("key1")->position();
  down("key2");
  EXPECT_FALSE(desk()->tutorialHand()->isVisible()) << "key 2 is not ready yet";
  up();
  ASSERT_TRUE(down("key1"));
  EXPECT_TRUE(part("key1")->isVisible());
  EXPECT_EQ(main()->currentFrame(), 1175) << "key 1's held pose";
  // This point is away from the keys' target, so the release counts as a bad drop.
  move({480, 100});
  up();
  // Half of the 0.2 s slide: the key must be strictly between the drop point at y = 100 and its
  // home.
  stepSeconds(0.1);
  const eng::Vec2 halfway = part("key1")->position();
  EXPECT_GT(halfway.y, 100) << "on its way home";
  EXPECT_LT(halfway.y, home.y);
  EXPECT_FALSE(main()->isPlaying()) << "still in the held pose";
  stepSeconds(0.1);
  EXPECT_EQ(main()->currentAnimation(), "key1") << "0.2 s later it blinks again, at home";
  EXPECT_TRUE(main()->isPlaying());
  // A tolerance is used instead of equality, as the position is read while the animation is
  // playing again.
  EXPECT_LT(std::abs(part("key1")->position().y - home.y), 20.f);
  EXPECT_TRUE(desk()->isInRowReady(Desk::Keys, 0));

  // Key 1 is ready again after its bad drop, so the whole row can be played from the start. Its
  // last key is what makes the first file ready.
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Keys));
  ASSERT_TRUE(until([&] { return desk()->isInRowReady(Desk::Files, 0); }, 5.0));
  EXPECT_EQ(main()->currentAnimation(), "file1");
}

TEST_F(ReceptionTest, TheLastFileBringsTheGuestsWhoTalkWhileTheReceptionistWorksOn) {
  ASSERT_NO_FATAL_FAILURE(playUpToTheBox());
  ASSERT_NO_FATAL_FAILURE(openBoxAndPens());
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Keys));
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Files));
  // Cleared so that the one message expected below can only come from the ending, not from earlier
  // screens.
  sent.clear();
  heard.clear();
  ASSERT_TRUE(until([&] { return main()->currentAnimation() == "charIn"; }, 4.5));
  ASSERT_TRUE(until([&] { return !sentNames().empty(); }, 3.5));
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd"));
  EXPECT_EQ(heardCount("sounds/congratulation2.mp3"), 1);
  EXPECT_GT(desk()->nextButton()->numberOfRunningActions(), 0u) << "next pulses";
  for (int guest : {1, 2}) {
    EXPECT_EQ(desk()->characterTimeline(guest)->currentAnimation(), "speak");
    EXPECT_TRUE(desk()->characterTimeline(guest)->isLooping());
  }
  // The list starts with her current animation and grows only on a change, so three entries mean
  // two changes within the 450 frames (15 s) watched.
  std::vector<std::string> herDay{desk()->characterTimeline(0)->currentAnimation()};
  for (int frame = 0; frame < 15 * 30; ++frame) {
    stepFrames(1);
    if (desk()->characterTimeline(0)->currentAnimation() != herDay.back())
      herDay.push_back(desk()->characterTimeline(0)->currentAnimation());
  }
  EXPECT_GE(herDay.size(), 3u) << "her day goes on: write, Breathing, talk";
  EXPECT_EQ(logCount("missing"), 0);
}

}  // namespace
