// The room level, played through touches in virtual time.
#include <gmock/gmock.h>

#include "core/SettingsKeys.hpp"
#include "room_fixture.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"
#include "screens/MainMenu.hpp"

using testing::ElementsAre;
using testing_support::RoomTest;
using Tool = GamePlaySceneCleaning::Tool;

namespace {

// The result of `down` says only whether the touch is kept, not whether it hit something, so each
// silence here is checked through `heard`.
TEST_F(RoomTest, OpensWithThePanelAndReadiesTheBinSlotOnly) {
  EXPECT_FALSE(room()->isSlotReady(1));
  EXPECT_TRUE(down(at("b1"))) << "a touch that hits nothing is still kept";
  up();
  EXPECT_TRUE(heard.empty()) << "nothing is ready before the opening";
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(1); }, 5.0));
  EXPECT_THAT(heard, ElementsAre("sounds/at plane cleanup.mp3"));
  EXPECT_GT(part("grid/btn1")->numberOfRunningActions(), 0u) << "the slot pulses";
  EXPECT_FALSE(room()->tutorialHand()->isVisible());
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(part("hand" + std::to_string(i))->isVisible());
  EXPECT_FALSE(part("dustTool")->isVisible());
  EXPECT_FALSE(part("shadow")->isVisible());
  EXPECT_EQ(logCount("missing"), 0) << "every node and picture the level names exists";
}

TEST_F(RoomTest, WhereTwoItemsOverlapTheLowerNumberedOneIsPicked) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  // Item 5 released over item 2 starts home from there; a touch on both picks item 2.
  ASSERT_TRUE(down("b5"));
  // The point is read while item 2 lies at rest and is used for both the release and the next
  // touch. No frame is stepped between those two, so item 5 has not yet left for home and the two
  // items still overlap.
  const eng::Vec2 both = at("b2");
  move(both);
  up();
  ASSERT_TRUE(down(both));
  move(at("dummy"));
  up();
  stepFrames(1);
  EXPECT_FALSE(part("b2")->isVisible());
  EXPECT_TRUE(part("b5")->isVisible());
}

// The gate is tried on both sides of its two seconds: still shut at 1.9 s, open at 1.9 + 0.15 =
// 2.05 s. The touches refused at 1.9 s must not start the wait again, or the last touch on item 2
// would fail.
TEST_F(RoomTest, EachDropClosesTheGateForTwoSecondsHomeAndNextIncluded) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_TRUE(down("b1"));
  move(at("dummy"));
  up();
  EXPECT_FALSE(keys::read(keys::touchState));
  stepSeconds(1.9);
  // Marks where the drop's own sounds end. Both counts below start from here, so the final 1 also
  // shows that the refused touches added nothing late.
  const std::size_t before = heard.size();
  EXPECT_FALSE(down(room()->homeButton()->position()));
  EXPECT_FALSE(down(room()->nextButton()->position()));
  EXPECT_FALSE(down("b2"));
  EXPECT_EQ(heardCount("sounds/selection.mp3", before), 0);
  stepSeconds(0.15);
  EXPECT_TRUE(keys::read(keys::touchState));
  EXPECT_TRUE(down("b2"));
  up();
  EXPECT_EQ(heardCount("sounds/selection.mp3", before), 1);
}

TEST_F(RoomTest, TheClothCountsOnFromTheDropsAndEachSpotGoesAtItsHundredAndFourthRub) {
  ASSERT_NO_FATAL_FAILURE(playUpToCloth());
  // The counter is shared between steps: the cloth inherits 8 from the drops. It sets when the
  // rubbing sound comes, while a spot's fading follows that spot's own rubs.
  EXPECT_EQ(room()->rubCounter(), 8);
  ASSERT_TRUE(down("grid/btn3"));
  EXPECT_TRUE(part("dustTool")->isVisible());
  EXPECT_FALSE(part("grid/btn3/item")->isVisible());
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(part("hand" + std::to_string(i))->isVisible()) << "hint " << i;

  rubOn("dust1", 11);
  EXPECT_EQ(heardCount("sounds/rubbing1.mp3"), 0);
  EXPECT_FALSE(part("hand3")->isVisible()) << "every hint hides while rubbing";
  rubOn("dust1", 1);
  EXPECT_EQ(heardCount("sounds/rubbing1.mp3"), 1) << "the 12th counted rub: 8 + 12 = 20";
  EXPECT_TRUE(part("dustPart")->isVisible());
  EXPECT_TRUE(static_cast<eng::ParticleSystem*>(part("dustPart"))->isActive());

  rubOn("dust1", 91);
  // Each rub takes 2 off the opacity: 12 + 91 = 103 rubs leave 255 - 206 = 49. The next one does
  // not give 47 but clears the spot to 0 and resets the counter.
  EXPECT_EQ(part("dust1")->opacity(), 255 - 2 * 103);
  rubOn("dust1", 1);
  EXPECT_EQ(part("dust1")->opacity(), 0) << "done on the 104th";
  EXPECT_EQ(room()->rubCounter(), 0);
  EXPECT_EQ(heard.back(), "stop");

  // Crossing a done spot again stops the sounds and restarts the count, each time.
  rubOn("dust3", 5);
  // A count above zero is needed first, or the reset by the finished spot could not be told from a
  // counter that never moved.
  EXPECT_EQ(room()->rubCounter(), 5);
  heard.clear();
  rubOn("dust1", 1);
  EXPECT_EQ(room()->rubCounter(), 0);
  EXPECT_THAT(heard, ElementsAre("stop"));
  rubOn("dust1", 1);
  EXPECT_EQ(room()->rubCounter(), 0);
  EXPECT_THAT(heard, ElementsAre("stop", "stop"));

  // Picked up again, the cloth shows hints only over the spots left.
  up();
  // Gives the released cloth time to get home, so that the next touch takes it from its slot
  // again.
  stepSeconds(0.7);
  ASSERT_TRUE(down("grid/btn3"));
  EXPECT_FALSE(part("hand1")->isVisible());
  EXPECT_TRUE(part("hand2")->isVisible());
  heard.clear();
  // The third spot already has 5 rubs, so it goes at the 99th of these and the last five cross a
  // finished spot. The fifth spot has none and goes exactly at the final rub, which ends the step.
  for (const char* spot : {"dust2", "dust3", "dust4", "dust5"}) rubOn(spot, 104);
  EXPECT_FALSE(room()->isReady(Tool::Cloth));
  // The cloth is spent at once, but the completion sound and the burst are looked for one frame
  // later.
  stepFrames(1);
  EXPECT_EQ(heardCount("sounds/completion.mp3"), 1);
  EXPECT_EQ(heardCount("burst MyExp6"), 1);
}

TEST_F(RoomTest, TheMirrorGoesAtItsHundredAndNineteenthRub) {
  ASSERT_NO_FATAL_FAILURE(playUpToCloth());
  ASSERT_NO_FATAL_FAILURE(wipeDust());
  ASSERT_TRUE(down("grid/btn4"));
  EXPECT_TRUE(room()->tutorialHand()->isVisible());
  rubOn("mirror1", 118);
  // 118 rubs leave 255 - 236 = 19, still visible and the tool still ready; the 119th clears the
  // mirror instead of leaving 17.
  EXPECT_EQ(part("mirror1")->opacity(), 255 - 2 * 118);
  EXPECT_TRUE(room()->isReady(Tool::MirrorCloth));
  EXPECT_FALSE(room()->tutorialHand()->isVisible());
  rubOn("mirror1", 1);
  EXPECT_EQ(part("mirror1")->opacity(), 0);
  EXPECT_FALSE(room()->isReady(Tool::MirrorCloth));
  EXPECT_EQ(room()->rubCounter(), 0);
  up();
  stepSeconds(0.45);
  EXPECT_FALSE(part("dustTool1")->isVisible());
  EXPECT_TRUE(part("grid/btn4/item")->isVisible());
  stepSeconds(1.5);
  EXPECT_TRUE(room()->isSlotReady(5));
}

// The parameter is the slot's number: 3 for the cloth, 4 for the mirror cloth. Slot 4 needs the
// dust wiped first, since the steps come in a fixed order.
class RoomClothSlots : public RoomTest, public testing::WithParamInterface<int> {};

TEST_P(RoomClothSlots, ASlotCanBeTakenAndReleasedAnyNumberOfTimes) {
  const int slot = GetParam();
  const std::string slotPath = "grid/btn" + std::to_string(slot);
  const std::string tool = slot == 3 ? "dustTool" : "dustTool1";
  ASSERT_NO_FATAL_FAILURE(playUpToCloth());
  if (slot == 4) {
    ASSERT_NO_FATAL_FAILURE(wipeDust());
  }
  // Read before the first pick-up, because holding the tool changes its position; every round must
  // bring it back to exactly this point.
  const eng::Vec2 home = part(tool)->position();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(down(slotPath));
    EXPECT_TRUE(part(tool)->isVisible());
    EXPECT_FALSE(part(slotPath + "/item")->isVisible());
    move({480, 560});
    up();
    stepSeconds(0.7);
    EXPECT_EQ(part(tool)->position(), home);
    EXPECT_FALSE(part(tool)->isVisible());
    EXPECT_TRUE(part(slotPath + "/item")->isVisible());
    EXPECT_GT(part(slotPath)->numberOfRunningActions(), 0u) << "the slot pulses again";
  }
  EXPECT_TRUE(room()->isReady(slot == 3 ? Tool::Cloth : Tool::MirrorCloth));
}

INSTANTIATE_TEST_SUITE_P(ClothAndMirrorCloth, RoomClothSlots, testing::Values(3, 4));

TEST_F(RoomTest, TheMachineCaughtAgainOnItsWayHomeStaysUnderTheFinger) {
  ASSERT_NO_FATAL_FAILURE(playUpToCloth());
  ASSERT_NO_FATAL_FAILURE(wipeDust());
  ASSERT_NO_FATAL_FAILURE(polishMirror());
  ASSERT_NO_FATAL_FAILURE(bringMachine());
  ASSERT_TRUE(down("cleanMachine"));
  EXPECT_DOUBLE_EQ(room()->mainTimeline()->currentFrame(), 755);
  move({600, 400});
  up();
  // After 0.1 s the machine is still travelling. Catching it has to cancel that journey, otherwise
  // it would go on pulling the machine away from the finger.
  stepSeconds(0.1);
  ASSERT_TRUE(down("cleanMachine"));
  const eng::Vec2 held{650, 420};
  move(held);
  // A whole second without a touch event gives a leftover move or blink loop time to show itself.
  stepSeconds(1.0);
  EXPECT_EQ(part("cleanMachine")->position(), held);
  EXPECT_FALSE(room()->mainTimeline()->isPlaying()) << "no blink loop while it is held";
}

TEST_F(RoomTest, ThePlaythroughEndsWithApplauseAndAnInterstitialThenOnlyTheButtonsReact) {
  ASSERT_NO_FATAL_FAILURE(playUpToPicture());
  ASSERT_TRUE(down("pic"));
  EXPECT_TRUE(part("shadow")->isVisible());
  EXPECT_DOUBLE_EQ(room()->mainTimeline()->currentFrame(), 1070);
  move(at("shadow"));
  up();
  EXPECT_FALSE(part("shadow")->isVisible());
  const std::size_t from = heard.size();
  sent.clear();
  // Outlasts the two-second gate that the drop closed, so the touches below are kept and a silent
  // stage is not merely a shut gate.
  stepSeconds(2.3);
  EXPECT_EQ(heardCount("sounds/clean.mp3", from), 1);
  EXPECT_EQ(heardCount("sounds/congratulation2.mp3", from), 1);
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd"));
  EXPECT_GT(room()->nextButton()->numberOfRunningActions(), 0u) << "the next button pulses";

  // Nothing on stage reacts any more: every tool, item and slot is dead.
  heard.clear();
  sent.clear();
  for (const char* name : {"b1", "spray", "cleanMachine", "brush", "pic", "grid/btn1", "grid/btn2", "grid/btn3",
                           "grid/btn4", "grid/btn5", "dust1", "mirror1", "rub", "paint1"}) {
    // The touch is still kept, as anywhere on the stage; that nothing was taken shows in `heard`
    // and `sent` staying empty, even after the 3 s allowed for delayed effects.
    ASSERT_TRUE(down(name)) << name;
    move(at("shadow"));
    up();
  }
  stepSeconds(3.0);
  EXPECT_TRUE(heard.empty());
  EXPECT_THAT(sent, testing::IsEmpty());

  // The sound button and next still answer; next leads to the reception desk.
  const bool musicOn = room()->isMusicOn();
  ASSERT_TRUE(tapNode(room()->soundButton()));
  EXPECT_NE(room()->isMusicOn(), musicOn);
  heard.clear();
  // A button acts on the touch itself and does not keep it, so `false` comes with sounds here,
  // unlike a touch refused by the gate, which is silent.
  EXPECT_FALSE(down(room()->nextButton()->position()));
  EXPECT_THAT(heard, ElementsAre("stop", "sounds/selection.mp3"));
  EXPECT_TRUE(stepUntilScreen<GamePlaySceneReceptionCleaning>(1.0));
  EXPECT_EQ(logCount("missing"), 0);
}

TEST_F(RoomTest, HomeLeavesInTheMiddleOfAStepAndStopsWhatTheLevelWasDoing) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_TRUE(down(at("grid/btn1")));  // spent: only the touch is kept
  up();
  // Let go where it was taken, item 4 is not dropped in the bin and the gate stays open, so home
  // can answer immediately.
  ASSERT_TRUE(down("b4"));
  up();
  heard.clear();
  // The level is examined through this pointer before any frame is stepped, while the room is
  // still the running screen.
  GamePlaySceneCleaning* level = room();
  EXPECT_FALSE(down(level->homeButton()->position())) << "the touch is not kept";
  EXPECT_THAT(heard, ElementsAre("stop", "sounds/selection.mp3"));
  EXPECT_EQ(level->numberOfRunningActions(), 0u) << "the layer's sequences are stopped";
  ASSERT_TRUE(stepUntilScreen<MainMenu>(1.0));
}

}  // namespace
