// The pizza, played through touches in virtual time.
#include <gmock/gmock.h>

#include "job_fixture.hpp"
#include "levels/GamePlaySceneBaking.hpp"

using testing::ElementsAre;
using Kitchen = GamePlaySceneBaking;
using Item = Kitchen::Item;

namespace {

// The chain: each item, where it is dropped (none: it is tapped), and how long after the trigger
// the next item is ready at the latest.
struct ChainStep {
  Item item;
  const char* name;
  const char* dropOn;
  double nextWithin;
  bool cues;  // completion and exclamation
};

// Entries must stand in the order of Item, because the tests find the next item as step.item + 1.
// The name is the node that is touched. An item may be dropped on a node that is itself a later
// step, as the base is dropped on "off".
const ChainStep kChain[] = {
    {Item::Tomato, "tomato", "Piz", 2.3, true},         {Item::Onion, "onion", "Piz", 2.3, true},
    {Item::Door, "door", nullptr, 1.4, false},          {Item::Base, "Piz", "off", 2.8, true},
    {Item::On, "on", nullptr, 9.4, true},               {Item::Off, "off", nullptr, 1.6, true},
    {Item::Pizza, "pizza", "bowlFront1", 2.8, true},    {Item::Jug, "jug", nullptr, 11.4, true},
    {Item::Glass1, "glass1", nullptr, 1.4, false},      {Item::Glass2, "glass2", "dummyGlass", 2.3, true},
    {Item::Slice1, "eatPizza", "dummyBoy", 3.4, true},  {Item::Slice2, "eatPizza1", "dummyGirl", 3.4, true},
};

class BakingTest : public testing_support::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    openJob<Kitchen>("btn3");
  }
  Kitchen* kitchen() { return screen<Kitchen>(); }
  eng::Timeline* main() { return kitchen()->mainTimeline(); }
  // Walks every Item value by casting the index, so it also notices two items ready at once, which
  // asking after one expected item would miss.
  int readyCount() {
    int n = 0;
    for (int i = 0; i < Kitchen::kItems; ++i) n += kitchen()->isReady(static_cast<Item>(i));
    return n;
  }
  // Starts a step as a player would: a drag if the step has a target, a tap otherwise. It waits
  // for nothing, so the caller must step time until the next item is ready.
  void trigger(const ChainStep& step) {
    if (step.dropOn) {
      drag(step.name, step.dropOn);
    } else {
      // A true result means the touch was kept, not that the item was ready; the opening test gets
      // true from a tomato that is not ready yet.
      EXPECT_TRUE(down(step.name));
      up();
    }
  }
  // Plays the chain from the item ready now up to (not including) `last`.
  void playUpTo(Item last) {
    // Between two steps nothing is ready, so this waits out a step that is still playing. That
    // lets a test call playUpTo several times, each call going on from where the chain stands.
    ASSERT_TRUE(stepUntilTrue([&] { return readyCount() == 1; }, 3.0));
    bool playing = false;
    for (const ChainStep& step : kChain) {
      // Stays true once the ready item is met, so earlier entries are skipped. With the onion
      // ready and the base as `last`, the tomato is passed over, the onion and the door are
      // played, and the loop returns at the base.
      playing = playing || kitchen()->isReady(step.item);
      if (!playing) continue;
      // Returning before the trigger leaves `last` ready and untouched. `last` must not come
      // before the item ready now, or the loop runs on to the final slice, which has no next item.
      if (step.item == last) return;
      trigger(step);
      const Item next = static_cast<Item>(step.item + 1);
      // A failed ASSERT leaves only this helper, so callers wrap playUpTo in
      // ASSERT_NO_FATAL_FAILURE to stop the test as well.
      ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(next); }, step.nextWithin)) << step.name;
    }
  }
};

TEST_F(BakingTest, OpensWithTheTomatoBlinkingAndNothingReadyBefore) {
  EXPECT_TRUE(down(at("tomato"))) << "a touch on an item not ready is still kept";
  up();
  EXPECT_EQ(readyCount(), 0);
  EXPECT_TRUE(heard.empty());
  // After 2.1 s the blink already runs but the tomato is not ready; the wait below gives it 0.4 s
  // more, so it is ready 2.5 s after the opening at the latest.
  stepSeconds(2.1);
  EXPECT_EQ(main()->currentAnimation(), "tomatoBlink");
  EXPECT_TRUE(main()->isLooping());
  EXPECT_EQ(readyCount(), 0) << "the tomato is ready 0.4 s after its blink starts";
  ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(Item::Tomato); }, 0.4));
  // The whole list is compared, so the early touch on the tomato must not have added a sound of
  // its own.
  EXPECT_THAT(heard, ElementsAre("sounds/at plane cleanup.mp3"));
  EXPECT_EQ(part("door")->localZOrder(), 3);
  EXPECT_EQ(part("bowlFront1")->localZOrder(), 2);
  EXPECT_EQ(logCount("missing"), 0) << "every node, picture and sound the level names exists";
}

// One item ready at a time, from the tomato to the girl's slice; each step's cues; the end.
TEST_F(BakingTest, TwelveStepsInARowEachReadyingExactlyTheNext) {
  ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(Item::Tomato); }, 3.0));
  for (const ChainStep& step : kChain) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(readyCount(), 1);
    // Cleared for each step, so the counts below cover this step alone.
    heard.clear();
    trigger(step);
    EXPECT_FALSE(kitchen()->isReady(step.item));
    EXPECT_FALSE(kitchen()->tutorialHand()->isVisible());
    EXPECT_EQ(readyCount(), 0) << "nothing is ready while the step plays";
    // The last slice has no next item to wait for. Leaving here also keeps what was heard since
    // its trigger, which the check for the congratulation sound needs.
    if (step.item == Item::Slice2) break;
    const Item next = static_cast<Item>(step.item + 1);
    ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(next); }, step.nextWithin));
    EXPECT_EQ(heardCount("sounds/completion.mp3"), step.cues ? 1 : 0);
    EXPECT_EQ(heardExpression(0), step.cues);
    if (step.cues) {
      EXPECT_EQ(heardCount("burst MyExp8"), 1) << "every cue stops the effects and bursts";
    }
  }
  // Drops messages sent earlier, so the wait below ends on the closing one and the list can be
  // compared whole.
  sent.clear();
  ASSERT_TRUE(stepUntilTrue([&] { return !sent.empty(); }, 3.5));
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd"));
  EXPECT_EQ(heardCount("sounds/congratulation2.mp3"), 1);
  EXPECT_GT(kitchen()->nextButton()->numberOfRunningActions(), 0u) << "next pulses";
  EXPECT_EQ(kitchen()->boyTimeline()->currentAnimation(), "speak");
  EXPECT_EQ(kitchen()->girlTimeline()->currentAnimation(), "speak");
  EXPECT_TRUE(kitchen()->girlTimeline()->isLooping());
  EXPECT_EQ(readyCount(), 0);
  EXPECT_EQ(logCount("missing"), 0);
}

TEST_F(BakingTest, AReleasedItemGoesHomeThenBlinksAgainAndCanBeCaughtOnTheWay) {
  ASSERT_NO_FATAL_FAILURE(playUpTo(Item::Tomato));
  const eng::Vec2 home = part("tomato")->position();
  ASSERT_TRUE(down("tomato"));
  EXPECT_EQ(main()->currentFrame(), 65) << "the held pose";
  EXPECT_EQ(part("tomato")->localZOrder(), 3);
  EXPECT_TRUE(kitchen()->tutorialHand()->isVisible());
  move({700, 500});
  up();
  EXPECT_EQ(part("tomato")->localZOrder(), 1);
  // Stops the clock part of the way home; the position read next is neither where the finger let
  // go nor home.
  stepSeconds(0.2);
  const eng::Vec2 onTheWay = centreOf(part("tomato"));
  ASSERT_TRUE(down(onTheWay)) << "caught again while going home";
  // Longer than the whole way home takes, so the tomato would have arrived if the second touch had
  // not stopped it.
  stepSeconds(0.5);
  EXPECT_EQ(centreOf(part("tomato")), onTheWay) << "it stays under the finger";
  up();
  // The two waits bracket the return: home within 0.45 s of the release, blinking again within
  // 0.65 s.
  stepSeconds(0.45);
  EXPECT_EQ(part("tomato")->position(), home);
  EXPECT_FALSE(main()->isPlaying()) << "still in the held pose";
  stepSeconds(0.2);
  EXPECT_EQ(main()->currentAnimation(), "tomatoBlink") << "0.2 s after arriving it blinks again";
  EXPECT_TRUE(main()->isPlaying());
  EXPECT_TRUE(kitchen()->isReady(Item::Tomato));
}

TEST_F(BakingTest, ADropNeedsOnlyTheBoxesToMeetNotTheFingerOverTheTarget) {
  ASSERT_NO_FATAL_FAILURE(playUpTo(Item::Tomato));
  const eng::Rect base = part("Piz")->boundingBox();
  const float halfWidth = part("tomato")->boundingBox().size.width / 2;
  // The finger just left of the base, the tomato's right edge 3 points over it.
  const eng::Vec2 finger{base.minX() - halfWidth + 3, base.midY()};
  // Proves the setup: with the base starting at x 400 and a half width of 40, the finger is at
  // 363, outside the base, while the tomato's right edge is at 403.
  ASSERT_FALSE(base.containsPoint(finger));
  ASSERT_TRUE(down("tomato"));
  // The boxes are in the root's coordinates and touches in world ones, so the point is converted
  // first.
  move(kitchen()->root()->convertToWorldSpace(finger));
  // Checked before the finger is lifted: the drop counts as soon as the boxes meet during the
  // move.
  EXPECT_FALSE(kitchen()->isReady(Item::Tomato)) << "dropped";
  up();
  EXPECT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(Item::Onion); }, 2.3));
}

TEST_F(BakingTest, TheOnionAndTheBaseLeaveTheHandWhereTheStepBeforePutIt) {
  ASSERT_NO_FATAL_FAILURE(playUpTo(Item::Onion));
  const eng::Vec2 handBefore = kitchen()->tutorialHand()->position();
  ASSERT_TRUE(down("onion"));
  EXPECT_TRUE(kitchen()->tutorialHand()->isVisible());
  EXPECT_EQ(kitchen()->tutorialHand()->position(), handBefore);
  up();
  // Gives the released onion time to go home and blink again; the tomato needs no more than 0.65 s
  // for that.
  stepSeconds(0.7);
  ASSERT_NO_FATAL_FAILURE(playUpTo(Item::Base));
  ASSERT_TRUE(down("Piz"));
  EXPECT_TRUE(kitchen()->tutorialHand()->isVisible());
  const eng::Vec2 hand = kitchen()->tutorialHand()->position();
  // The hand shakes, so its place is compared with a margin: 127.9 to 132.1 across and 144.9 to
  // 155.1 up.
  EXPECT_NEAR(hand.x, 130, 2.1) << "where the door's step put it, shaking";
  EXPECT_NEAR(hand.y, 150, 5.1);
  EXPECT_EQ(part("Piz")->localZOrder(), 2);
  up();
}

TEST_F(BakingTest, BakingAndPouringHoldTheChainForEightSeconds) {
  ASSERT_NO_FATAL_FAILURE(playUpTo(Item::On));
  for (Item tapped : {Item::On, Item::Jug}) {
    SCOPED_TRACE(tapped);
    heard.clear();
    ASSERT_TRUE(down(tapped == Item::On ? "on" : "jug"));
    up();
    // Together with the 0.2 s below, this pins the completion sound between 8.2 and 8.4 s after
    // the tap.
    stepSeconds(8.2);
    EXPECT_EQ(heardCount("sounds/completion.mp3"), 0) << "still baking or pouring";
    stepSeconds(0.2);
    EXPECT_EQ(heardCount("sounds/completion.mp3"), 1);
    if (tapped == Item::Jug) {
      EXPECT_EQ(main()->currentFrame(), 1095) << "the poured pose";
      break;
    }
    // Plays the steps between the oven and the jug, so the second round finds the jug ready.
    ASSERT_NO_FATAL_FAILURE(playUpTo(Item::Jug));
  }
}

}  // namespace

namespace {

// Storms of touches at every step: two fingers' worth of began/ended in one frame on the ready
// item and beside it, a release in the middle of a drop's sequence. The chain still runs to its
// end, each step readying exactly the next.
TEST_F(BakingTest, TouchStormsAndReleasesMidSequenceLeaveEveryStepPlayable) {
  ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(Item::Tomato); }, 3.0));
  for (const ChainStep& step : kChain) {
    SCOPED_TRACE(step.name);
    // Read before the storm, so every touch of this step aims at the place the item had at its
    // start.
    const eng::Vec2 on = at(step.name);
    for (int i = 0; i < 6; ++i) {
      down(on);
      // A second touch begins with no release in between, and one release then follows for the
      // two.
      down(eng::Vec2{on.x + 300.f, on.y - 200.f});
      up();
    }
    trigger(step);
    // Mid-sequence: more fingers, and the finger lifted again.
    down(on);
    move({on.x + 40.f, on.y + 40.f});
    up();
    // A second release with no new touch before it, which must do no harm.
    up();
    if (step.item == Item::Slice2) break;
    const Item next = static_cast<Item>(step.item + 1);
    // Half a second more than an undisturbed step is given.
    ASSERT_TRUE(stepUntilTrue([&] { return kitchen()->isReady(next); }, step.nextWithin + 0.5));
    EXPECT_EQ(readyCount(), 1);
  }
  sent.clear();
  ASSERT_TRUE(stepUntilTrue([&] { return !sent.empty(); }, 4.0));
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd")) << "the level still ends";
}

}  // namespace
