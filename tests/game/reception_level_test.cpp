// The reception desk, played through touches in virtual time.
#include <gmock/gmock.h>

#include "core/SettingsKeys.hpp"
#include "job_fixture.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"
#include "screens/MainMenu.hpp"

using testing::ElementsAre;
using Desk = GamePlaySceneReceptionCleaning;
using Tool = Desk::Tool;

namespace {

// The helpers play the desk's steps in their fixed order: bin, items, spray, cloth, machine, paint
// brush, box and pens, keys, files. Most start from the readiness the previous one waited for, so
// skipping a step leaves the next with nothing to pick up. They act through touches alone and read
// the level only to see what is ready.
class ReceptionTest : public testing_support::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    openJob<Desk>("btn2");
  }
  Desk* desk() { return screen<Desk>(); }
  eng::Timeline* main() { return desk()->mainTimeline(); }
  bool until(const std::function<bool()>& done, double seconds) { return stepUntilTrue(done, seconds); }

  // The step chain, each step played to the moment the next thing is ready.
  void openBin() {
    // Slots are numbered from 1, as their nodes are, while items are indexed from 0:
    // isItemReady(0) speaks of node b1.
    ASSERT_TRUE(until([&] { return desk()->isSlotReady(1); }, 5.0));
    ASSERT_TRUE(down("grid/btn1"));
    up();
    ASSERT_TRUE(until([&] { return desk()->isItemReady(0); }, 3.0));
  }
  void throwItem(int number) {
    const std::string item = "b" + std::to_string(number);
    drag(item, "dummy");
    // The drop takes effect on the next frame, so hiding the item and closing the gate are checked
    // after one step.
    stepFrames(1);
    ASSERT_FALSE(part(item)->isVisible()) << item << " went into the bin";
    ASSERT_FALSE(keys::read(keys::touchState)) << "every drop closes the touch gate";
    // Waiting here lets the next drag start with the gate open; without it the following down()
    // would be refused.
    ASSERT_TRUE(until([] { return keys::read(keys::touchState); }, 1.6)) << "1.5 s later it opens again";
  }
  void throwAllItems() {
    for (int i = 1; i <= Desk::kItems; ++i) ASSERT_NO_FATAL_FAILURE(throwItem(i));
  }
  void bringSpray() {
    // The slot opens only after the eighth drop has sent the bin out, which takes longer than the
    // gate does to reopen.
    ASSERT_TRUE(until([&] { return desk()->isSlotReady(2); }, 3.0));
    ASSERT_TRUE(down("grid/btn2"));
    up();
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Spray); }, 2.0));
  }
  // Only dust3 answers the spray. The 9 s limit covers the whole spraying, after which the cloth
  // becomes ready.
  void sprayTheSpot() {
    drag("spray", "dust3");
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Cloth); }, 9.0));
  }
  void wipeDust() {
    // The touch on the slot already holds the cloth, so the same finger goes on to wipe the spots
    // and lifts only at the end.
    ASSERT_TRUE(down("grid/btn3"));
    // A spot starts at 255 and loses 2 a rub: 103 rubs leave 255 - 206 = 49, below the threshold,
    // and the 104th clears it.
    for (int i = 1; i <= Desk::kDustSpots; ++i) rubOn("dust" + std::to_string(i), 104);
    up();
    ASSERT_TRUE(until([&] { return desk()->isSlotReady(4); }, 2.0));
  }
  // Unlike the cloth, the machine is not held straight from its slot. A tap on the slot brings it
  // on, and a second touch picks it up once it is ready.
  void scrubMarks() {
    ASSERT_TRUE(down("grid/btn4"));
    up();
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Machine); }, 2.0));
    ASSERT_TRUE(down("cleanMachine"));
    rubOn("rub1", 104);
    rubOn("rub2", 104);
    up();
    ASSERT_TRUE(until([&] { return desk()->isSlotReady(5); }, 2.0));
  }
  void rubOutPaint() {
    ASSERT_TRUE(down("grid/btn5"));
    up();
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Brush); }, 2.0));
    ASSERT_TRUE(down("paintBrush"));
    // The paint has a lower threshold than the dust: 118 rubs leave 255 - 236 = 19, and the 119th
    // clears it.
    rubOn("paint", 119);
    up();
    ASSERT_TRUE(until([&] { return desk()->isBoxReady(); }, 5.0));
  }
  // Both pens go to the same target, one after the other. The second is not ready until the first
  // one's sequence ends, and the keys wait for the second.
  void openBoxAndPens() {
    ASSERT_TRUE(down("box"));
    up();
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Pen1); }, 1.0));
    drag("pen1", "file1");
    ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Pen2); }, 3.0));
    drag("pen2", "file1");
    ASSERT_TRUE(until([&] { return desk()->isInRowReady(Desk::Keys, 0); }, 3.0));
  }
  // Puts one row away in order. Only one thing in a row is ready at a time, so each turn waits for
  // its own before dragging. Nothing is awaited after the last one, so the caller must wait for
  // whatever comes next.
  void putAway(Desk::RowKind kind) {
    const char* thing = kind == Desk::Keys ? "key" : "file";
    const char* target = kind == Desk::Keys ? "dummyKeys" : "book1";
    for (int i = 0; i < Desk::kInRow; ++i) {
      ASSERT_TRUE(until([&] { return desk()->isInRowReady(kind, i); }, 5.0)) << thing << i + 1;
      drag(thing + std::to_string(i + 1), target);
      EXPECT_EQ(part(thing + std::to_string(i + 1))->localZOrder(), 1) << "it stays in front where it went";
    }
  }
  // A failed step does not stop the ones after it here, but ASSERT_NO_FATAL_FAILURE around the
  // call still sees the failure and ends the test.
  void playUpToTheBox() {
    openBin();
    throwAllItems();
    bringSpray();
    sprayTheSpot();
    wipeDust();
    scrubMarks();
    rubOutPaint();
  }
};

TEST_F(ReceptionTest, OpensWithThePanelAndTheReceptionistAtWork) {
  EXPECT_FALSE(desk()->isSlotReady(1));
  // Item b1 is on stage but not ready this early. The touch is accepted without picking it up, and
  // no sound for it may turn up in the list below.
  EXPECT_TRUE(down(at("b1"))) << "a touch that hits nothing is still kept";
  up();
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(1); }, 5.0));
  EXPECT_THAT(heard, ElementsAre("sounds/at plane cleanup.mp3"));
  EXPECT_EQ(main()->currentAnimation(), "gridIn");
  EXPECT_EQ(desk()->characterTimeline(0)->currentAnimation(), "write") << "she writes from 0.5 s on";
  // The result is dropped on purpose of the next line: if the wait runs out, that check fails and
  // prints the animation that was playing instead.
  until([&] { return desk()->characterTimeline(0)->currentAnimation() == "Breathing"; }, 7.0);
  EXPECT_EQ(desk()->characterTimeline(0)->currentAnimation(), "Breathing");
  for (const char* hidden : {"dustTool", "box1", "hand1", "hand2", "hand3", "handd1", "handd2"})
    EXPECT_FALSE(part(hidden)->isVisible()) << hidden;
  EXPECT_FALSE(desk()->characterTimeline(1)->isPlaying()) << "the guests wait";
  EXPECT_EQ(logCount("missing"), 0) << "every node, picture and sound the level names exists";
}

TEST_F(ReceptionTest, TheEighthDropBringsTheBinOutWithTheBigBurstAndNoExclamation) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  for (int i = 1; i < Desk::kItems; ++i) ASSERT_NO_FATAL_FAILURE(throwItem(i));
  // Each of the first seven drops gives one small burst. The record is then cleared so that the
  // counts below belong to the eighth alone.
  EXPECT_EQ(heardCount("burst MyExp8"), 7);
  heard.clear();
  ASSERT_NO_FATAL_FAILURE(throwItem(8));
  stepSeconds(0.1);
  EXPECT_EQ(desk()->rubCounter(), Desk::kItems);
  EXPECT_EQ(heardCount("burst MyExp6"), 1);
  EXPECT_EQ(heardCount("burst MyExp8"), 0);
  EXPECT_FALSE(heardExpression(0));
  // The spray's slot opens behind the bin's exit, so readiness and the animation name are checked
  // together.
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(2); }, 2.1));
  EXPECT_EQ(main()->currentAnimation(), "binOut");
}

TEST_F(ReceptionTest, AReleasedItemSlidesHomeAndPulsesAgainStillReady) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  const eng::Vec2 home = part("b3")->position();
  ASSERT_TRUE(down("b3"));
  EXPECT_TRUE(desk()->tutorialHand()->isVisible());
  move({480, 600});
  up();
  // Two samples bracket the slide: still away from home at 0.2 s, exactly there at 0.45 s.
  stepSeconds(0.2);
  EXPECT_NE(part("b3")->position(), home);
  stepSeconds(0.25);
  EXPECT_EQ(part("b3")->position(), home);
  EXPECT_GT(part("b3")->numberOfRunningActions(), 0u) << "pulsing again";
  // Index 2 is node b3. It has to stay ready, since the item was let go and not thrown.
  EXPECT_TRUE(desk()->isItemReady(2));
}

TEST_F(ReceptionTest, TheSprayReactsToTheThirdDustSpotOnly) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_NO_FATAL_FAILURE(throwAllItems());
  ASSERT_NO_FATAL_FAILURE(bringSpray());
  ASSERT_TRUE(down("spray"));
  EXPECT_EQ(main()->currentFrame(), 360) << "the held pose";
  // The finger stays down across the first two spots, so a reaction to either would already have
  // used up the spray when it reaches the third.
  move(at("dust1"));
  move(at("dust2"));
  EXPECT_TRUE(desk()->isReady(Tool::Spray)) << "nothing on the other spots";
  move(at("dust3"));
  // The spray is spent as soon as it touches the spot, before the finger lifts, so the release
  // that follows cannot send it home as an unused tool.
  EXPECT_FALSE(desk()->isReady(Tool::Spray));
  up();
  stepSeconds(0.4);
  EXPECT_EQ(main()->currentAnimation(), "sprayMove");
  EXPECT_EQ(heardCount("sounds/spray.mp3"), 1);
}

TEST_F(ReceptionTest, TheClothsRubbingSoundComesOnItsTwelfthRubAfterTheEightDrops) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_NO_FATAL_FAILURE(throwAllItems());
  ASSERT_NO_FATAL_FAILURE(bringSpray());
  ASSERT_NO_FATAL_FAILURE(sprayTheSpot());
  heard.clear();
  ASSERT_TRUE(down("grid/btn3"));
  EXPECT_TRUE(part("dustTool")->isVisible());
  // The cloth exists twice, as the picture in the slot and as the tool under the finger, and just
  // one of the two is shown at a time.
  EXPECT_FALSE(part("grid/btn3/item")->isVisible());
  EXPECT_TRUE(part("hand1")->isVisible()) << "the hints show the spots still dirty";
  // The eight drops left the counter at 8, so eleven rubs make 19 and stay silent; the twelfth
  // makes 20 and starts the sound.
  rubOn("dust1", 11);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 0);
  EXPECT_FALSE(part("hand1")->isVisible()) << "rubbing hides the hints";
  rubOn("dust1", 1);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 1);
  up();
  stepSeconds(0.5);
  EXPECT_FALSE(part("dustTool")->isVisible()) << "a release puts the cloth back in its slot";
  EXPECT_TRUE(part("grid/btn3/item")->isVisible());
  EXPECT_TRUE(desk()->isReady(Tool::Cloth));
}

// A target fades by 2 a move and is done when it starts a move below its step's threshold.
TEST_F(ReceptionTest, ASpotIsDoneOnItsHundredAndFourthRubAndThePaintOnItsHundredAndNineteenth) {
  ASSERT_NO_FATAL_FAILURE(openBin());
  ASSERT_NO_FATAL_FAILURE(throwAllItems());
  ASSERT_NO_FATAL_FAILURE(bringSpray());
  ASSERT_NO_FATAL_FAILURE(sprayTheSpot());
  ASSERT_TRUE(down("grid/btn3"));
  rubOn("dust1", 103);
  // 255 - 206 = 49 is left. The rub that started at 51 still only faded the spot; the next one
  // starts at 49 and clears it.
  EXPECT_EQ(part("dust1")->opacity(), 255 - 2 * 103);
  heard.clear();
  rubOn("dust1", 1);
  EXPECT_EQ(part("dust1")->opacity(), 0);
  EXPECT_EQ(desk()->rubCounter(), 0);
  // Finishing one spot among several only stops the effects; no completion sound is due while
  // others are still dirty.
  EXPECT_THAT(heard, ElementsAre("stop"));
  for (int i = 2; i <= Desk::kDustSpots; ++i) rubOn("dust" + std::to_string(i), 104);
  up();
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(4); }, 2.0));
  ASSERT_NO_FATAL_FAILURE(scrubMarks());
  ASSERT_TRUE(down("grid/btn5"));
  up();
  ASSERT_TRUE(until([&] { return desk()->isReady(Tool::Brush); }, 2.0));
  ASSERT_TRUE(down("paintBrush"));
  // Leaves 255 - 236 = 19, which is under the paint's threshold, but the brush stays ready until
  // another rub finds it there.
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
  // Two fingers begin on the same item and lift in the opposite order. The item must end up
  // neither thrown nor stuck, as throwItem(1) shows further down.
  for (int id : {1, 2}) events().dispatchTouch(eng::TouchPhase::Began, id, at("b1"));
  for (int id : {2, 1}) events().dispatchTouch(eng::TouchPhase::Ended, id, at("b1"));
  ASSERT_TRUE(down("b2"));
  move(at("dummy"));
  up();  // released during its drop sequence
  ASSERT_TRUE(until([] { return keys::read(keys::touchState); }, 1.6)) << "the gate opens again";
  // Item 2 is already in the bin, so items 1 and 3 to 8 bring the count to the eight that open the
  // next slot.
  ASSERT_NO_FATAL_FAILURE(throwItem(1));
  for (int n = 3; n <= Desk::kItems; ++n) ASSERT_NO_FATAL_FAILURE(throwItem(n));
  ASSERT_TRUE(until([&] { return desk()->isSlotReady(2); }, 3.0)) << "every piece counted once";
  // The touch is not kept because pressing home starts leaving at once.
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

  const eng::Vec2 home = part("key1")->position();
  // The result of down() says nothing here, since a touch on a thing that is not ready is kept
  // too; the hidden hand shows that key 2 was not picked up.
  down("key2");
  EXPECT_FALSE(desk()->tutorialHand()->isVisible()) << "key 2 is not ready yet";
  up();
  ASSERT_TRUE(down("key1"));
  EXPECT_TRUE(part("key1")->isVisible());
  EXPECT_EQ(main()->currentFrame(), 1175) << "key 1's held pose";
  // A point below the key's home and off the target, so the way back runs upwards and can be
  // followed by y alone.
  move({480, 100});
  up();
  stepSeconds(0.1);
  const eng::Vec2 halfway = part("key1")->position();
  EXPECT_GT(halfway.y, 100) << "on its way home";
  EXPECT_LT(halfway.y, home.y);
  // The blinking animation must not restart while the key still slides, so the timeline stays on
  // the held frame until the return is over.
  EXPECT_FALSE(main()->isPlaying()) << "still in the held pose";
  stepSeconds(0.1);
  EXPECT_EQ(main()->currentAnimation(), "key1") << "0.2 s later it blinks again, at home";
  EXPECT_TRUE(main()->isPlaying());
  // The place is compared within 20 points, not exactly, because the looping animation is running
  // again by now.
  EXPECT_LT(std::abs(part("key1")->position().y - home.y), 20.f);
  EXPECT_TRUE(desk()->isInRowReady(Desk::Keys, 0));

  // The key that was let go is put away with the rest from here, which shows that the bad drop
  // cost nothing.
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Keys));
  ASSERT_TRUE(until([&] { return desk()->isInRowReady(Desk::Files, 0); }, 5.0));
  EXPECT_EQ(main()->currentAnimation(), "file1");
}

TEST_F(ReceptionTest, TheLastFileBringsTheGuestsWhoTalkWhileTheReceptionistWorksOn) {
  ASSERT_NO_FATAL_FAILURE(playUpToTheBox());
  ASSERT_NO_FATAL_FAILURE(openBoxAndPens());
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Keys));
  ASSERT_NO_FATAL_FAILURE(putAway(Desk::Files));
  // The steps so far have sent and sounded plenty; clearing both leaves only what the ending adds.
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
  // Seeded with the current animation, so back() has an entry to compare with from the first
  // frame.
  std::vector<std::string> herDay{desk()->characterTimeline(0)->currentAnimation()};
  // 450 frames, 15 s at 30 frames a second. An entry is added only when the name changes, so a
  // long or looping animation counts once, and three entries mean at least two changes.
  for (int frame = 0; frame < 15 * 30; ++frame) {
    stepFrames(1);
    if (desk()->characterTimeline(0)->currentAnimation() != herDay.back())
      herDay.push_back(desk()->characterTimeline(0)->currentAnimation());
  }
  EXPECT_GE(herDay.size(), 3u) << "her day goes on: write, Breathing, talk";
  EXPECT_EQ(logCount("missing"), 0);
}

}  // namespace
