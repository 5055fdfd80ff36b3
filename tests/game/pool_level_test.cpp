// The pool, played through touches in virtual time.
#include <gmock/gmock.h>

#include <algorithm>

#include "core/SettingsKeys.hpp"
#include "engine/scene/sprite.hpp"
#include "job_fixture.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlayScenePool.hpp"

using testing::ElementsAre;
using Pool = GamePlayScenePool;
using Tool = Pool::Tool;

namespace {

// The helpers form a chain, litterOut, ringAndBall, startWater, and must run in that order because
// each ends by waiting for what the next one picks up. An ASSERT inside a helper leaves only that
// helper, so a test that must stop with it wraps the call in ASSERT_NO_FATAL_FAILURE.
class PoolTest : public testing_support::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    openJob<Pool>("btn4");
  }
  Pool* pool() { return screen<Pool>(); }
  eng::Timeline* main() { return pool()->mainTimeline(); }
  bool until(const std::function<bool()>& done, double seconds) { return stepUntilTrue(done, seconds); }

  void litterOut() {
    // The pieces become touchable only once the opening has played, so the first drag has to wait
    // for it.
    ASSERT_TRUE(until([&] { return pool()->isLitterReady(0); }, 4.0));
    // Any order will do: the even pieces, then the odd ones.
    for (int start : {2, 1})
      for (int n = start; n <= Pool::kLitter; n += 2) {
        drag("go" + std::to_string(n), "dummy");
        // A drop closes the touch gate, and a drag begun before it reopens would be refused. The
        // 1.6 s limit leaves a little over the 1.5 s the gate stays shut.
        ASSERT_TRUE(until([] { return keys::read(keys::touchState); }, 1.6)) << "go" << n;
      }
    ASSERT_TRUE(until([&] { return pool()->isReady(Tool::Tire); }, 2.2));
  }
  // The ring and the ball go to the same target, and the ball answers only after the ring's
  // sequence has ended, so the two drags cannot be swapped.
  void ringAndBall() {
    drag("tire", "dummy1");
    ASSERT_TRUE(until([&] { return pool()->isReady(Tool::Ball); }, 2.5));
    drag("ball1", "dummy1");
    ASSERT_TRUE(until([&] { return pool()->isWaterReady(); }, 2.5));
  }
  // The water needs a tap only, with no drag; the long wait covers its sequence until the brush
  // can be picked up.
  void startWater() {
    ASSERT_TRUE(down("waterLayer"));
    up();
    ASSERT_TRUE(until([&] { return pool()->isReady(Tool::Brush); }, 7.5));
  }
};

TEST_F(PoolTest, AsksForAnInterstitialOnEntryAndReadiesTheLitterAfterTheBinComes) {
  const auto names = sentNames();
  // Other messages may have been sent on the way to the level, so the test counts this one name
  // and does not match the whole list.
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("loadAdMobInterstitial")), 1);
  // Together with the 0.2 s wait below, this pins the readiness to between 3.7 and 3.9 s.
  stepSeconds(3.7);
  EXPECT_FALSE(pool()->isLitterReady(0)) << "3.8 s of opening";
  ASSERT_TRUE(until([&] { return pool()->isLitterReady(0); }, 0.2));
  for (int i = 0; i < Pool::kLitter; ++i) EXPECT_TRUE(pool()->isLitterReady(i));
  EXPECT_THAT(heard, ElementsAre("sounds/start-garden-cleaning.mp3", "sounds/bin.mp3"));
  EXPECT_EQ(main()->currentAnimation(), "binCome");
  EXPECT_EQ(pool()->girlTimeline()->currentAnimation(), "write") << "the girl at the pool side is at it";
  EXPECT_EQ(logCount("missing"), 0) << "every node, picture and sound the level names exists";
}

TEST_F(PoolTest, LitterGoesInInAnyOrderTheBinShowingThePieceDroppedLast) {
  ASSERT_TRUE(until([&] { return pool()->isLitterReady(0); }, 4.0));
  ASSERT_TRUE(down("go7"));
  EXPECT_EQ(part("go7")->localZOrder(), 1);
  move(at("dummy"));
  up();
  // The bin's picture is read one frame after the drop, not in the same frame.
  stepFrames(1);
  EXPECT_EQ(static_cast<eng::Sprite*>(part("itemDrop"))->picture(), "Level4/7.png");
  EXPECT_FALSE(down(at("go3"))) << "touches are refused for 1.5 s after a drop";
  up();
  ASSERT_TRUE(until([] { return keys::read(keys::touchState); }, 1.6));
  // The drops feed the same counter that the brush later counts its rubs on.
  EXPECT_EQ(pool()->rubCounter(), 1);
  drag("go3", "dummy");
  stepFrames(1);
  EXPECT_EQ(static_cast<eng::Sprite*>(part("itemDrop"))->picture(), "Level4/3.png");
}

TEST_F(PoolTest, TheBallIsHeldAsItsSecondSelfAndALetGoPutsItBackAtRest) {
  ASSERT_NO_FATAL_FAILURE(litterOut());
  heard.clear();
  // A touch that picks up nothing still returns true from down(), so the silence and the visible
  // ball1 are what prove the ball did not react.
  ASSERT_TRUE(down("ball1"));
  up();
  EXPECT_TRUE(heard.empty()) << "the ball is not ready before the ring is in place";
  EXPECT_TRUE(part("ball1")->isVisible());
  drag("tire", "dummy1");
  ASSERT_TRUE(until([&] { return pool()->isReady(Tool::Ball); }, 2.5));
  ASSERT_TRUE(down("ball1"));
  EXPECT_FALSE(part("ball1")->isVisible());
  EXPECT_TRUE(part("ball2")->isVisible());
  // A point away from the target, so the release counts as a let-go and the ball has to travel
  // back.
  move({300, 500});
  up();
  // The swap back from ball2 to ball1 is checked after the return, and the ball must still be
  // ready so that the player can try again.
  stepSeconds(0.65);
  EXPECT_TRUE(part("ball1")->isVisible());
  EXPECT_FALSE(part("ball2")->isVisible());
  EXPECT_GT(part("ball1")->numberOfRunningActions(), 0u) << "pulsing again";
  EXPECT_TRUE(pool()->isReady(Tool::Ball));
}

TEST_F(PoolTest, TheBrushCountsOnFromTheLitterAndACleanPatchResetsTheCountAtEveryCrossing) {
  ASSERT_NO_FATAL_FAILURE(litterOut());
  ASSERT_NO_FATAL_FAILURE(ringAndBall());
  ASSERT_NO_FATAL_FAILURE(startWater());
  heard.clear();
  ASSERT_TRUE(down("brush"));
  EXPECT_EQ(main()->currentFrame(), 535);
  EXPECT_TRUE(part("hand1")->isVisible());
  // The counter stands at 10 from the litter. Nine overlaps bring it to 19 without a sound, and
  // the next makes 20, where the rubbing sound starts.
  rubOn("dust1", 9);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 0);
  rubOn("dust1", 1);
  EXPECT_EQ(heardCount("sounds/rubbing.mp3"), 1) << "the tenth overlap, counted on from the ten drops";
  EXPECT_FALSE(part("hand1")->isVisible());
  auto* dust1 = dynamic_cast<eng::ParticleSystem*>(part("dustPart1"));
  EXPECT_TRUE(dust1->isActive()) << "the patch's own dust";
  // At 2 a move even a fully opaque patch is gone within 128 moves, so 200 surely clears it and
  // leaves further moves that cross a patch already clean.
  rubOn("dust1", 200);
  EXPECT_EQ(part("dust1")->opacity(), 0);
  EXPECT_EQ(pool()->rubCounter(), 0) << "every crossing of the clean patch resets the count";
  // The stops are compared with a count taken here, because the moves above have already recorded
  // some.
  const int stops = heardCount("stop");
  rubOn("dust1", 3);
  EXPECT_EQ(heardCount("stop"), stops + 3);

  // Five overlaps at 2 each take off 10, checked against the starting opacity read here, whatever
  // that is.
  const int opacity2 = part("dust2")->opacity();
  rubOn("dust2", 5);
  up();
  EXPECT_FALSE(dynamic_cast<eng::ParticleSystem*>(part("dustPart2"))->isActive()) << "a let-go stops the dust";
  EXPECT_EQ(part("dust2")->opacity(), opacity2 - 10) << "and keeps what was rubbed";
  for (const char* hint : {"hand1", "hand2", "hand3"}) EXPECT_FALSE(part(hint)->isVisible());
  stepSeconds(0.7);
  EXPECT_EQ(main()->currentAnimation(), "brushBlink");
  EXPECT_TRUE(pool()->isReady(Tool::Brush));
}

TEST_F(PoolTest, APatchThatStartsBelowItsThresholdIsCleanOnTheFirstOverlap) {
  ASSERT_NO_FATAL_FAILURE(litterOut());
  ASSERT_NO_FATAL_FAILURE(ringAndBall());
  ASSERT_NO_FATAL_FAILURE(startWater());
  // Set before the brush is picked up, because the hints are chosen at that moment. A patch at 50
  // goes straight to 0 on one overlap, where an ordinary fade would leave 48.
  part("dust2")->setOpacity(50);
  ASSERT_TRUE(down("brush"));
  EXPECT_FALSE(part("hand2")->isVisible()) << "no hint for a patch that already looks clean";
  rubOn("dust2", 1);
  EXPECT_EQ(part("dust2")->opacity(), 0);
  EXPECT_EQ(pool()->rubCounter(), 0);
  up();
}

// Next is tapped while the ring's sequence still runs. If anything left over from that phase
// carried into the dress-up, its button would not arm the item choice.
TEST_F(PoolTest, NextLeavesForTheDressUpInTheMiddleOfAPhase) {
  litterOut();
  drag("tire", "dummy1");  // the ring's sequence is under way
  tapNode(pool()->nextButton());
  ASSERT_TRUE(stepUntilScreen<GamePlaySceneDressUp>());
  stepSeconds(3.2);
  tapNode(screen<GamePlaySceneDressUp>()->root()->getChildByName("btn1"));
  EXPECT_TRUE(screen<GamePlaySceneDressUp>()->isItemChoiceArmed()) << "the dress-up answers";
}

TEST_F(PoolTest, ThePlaythroughEndsWithTheWaterBackAndAnInterstitial) {
  ASSERT_NO_FATAL_FAILURE(litterOut());
  ASSERT_NO_FATAL_FAILURE(ringAndBall());
  ASSERT_NO_FATAL_FAILURE(startWater());
  ASSERT_TRUE(down("brush"));
  // 130 moves at 2 each come to 260, more than the full 255, so each patch is finished whatever
  // its threshold; the spare moves only cross a clean one.
  for (int k = 1; k <= Pool::kDirt; ++k) rubOn("dust" + std::to_string(k), 130);
  up();
  ASSERT_TRUE(until([&] { return pool()->isReady(Tool::Wiper); }, 3.0));
  EXPECT_FALSE(part("brush")->isVisible());
  ASSERT_TRUE(down("wiper"));
  EXPECT_TRUE(pool()->tutorialHand()->isVisible());
  rubOn("waterWipe", 130);
  up();
  ASSERT_TRUE(until([&] { return pool()->isReady(Tool::PaintBrush); }, 3.5));
  ASSERT_TRUE(down("paintBrush"));
  for (int k = 1; k <= Pool::kPaint; ++k) rubOn("paint" + std::to_string(k), 130);
  up();
  // Cleared once the last paint spot is done, so that the exact match below sees only what the
  // ending sends.
  sent.clear();
  // The water's return is waited for first and the interstitial after it, which checks their order
  // as well as their presence.
  ASSERT_TRUE(until([&] { return pool()->waterTimeline()->currentAnimation() == "waterIn"; }, 3.5));
  ASSERT_TRUE(until([&] { return !sent.empty(); }, 5.5));
  EXPECT_THAT(sentNames(), ElementsAre("callChartBoostInterAd"));
  EXPECT_EQ(heardCount("sounds/congratulation2.mp3"), 1);
  EXPECT_GT(pool()->nextButton()->numberOfRunningActions(), 0u) << "next pulses";
  EXPECT_EQ(logCount("missing"), 0);
}

}  // namespace
