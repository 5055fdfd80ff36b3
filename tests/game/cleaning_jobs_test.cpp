// What the two cleaning jobs, the guest room and the reception desk, do alike, written once and
// played in both: a piece of litter let go away from the bin, the bin's eighth drop, and the
// spray that works on one dust spot only.
#include <gmock/gmock.h>

#include "reception_fixture.hpp"
#include "room_fixture.hpp"

namespace {

template <class Fixture>
class BothCleaningJobs : public Fixture {};

using testing_support::ReceptionTest;
using testing_support::RoomTest;

// What differs between the two in these tests: the dust spots the spray may be held over without
// spraying (those away from the one it works on; in the room dust2 lies so close to dust4 that
// the spray held over it touches dust4 as well).
template <class Fixture>
struct Differences;
template <>
struct Differences<RoomTest> {
  static constexpr const char* kSpotsTheSprayPasses[] = {"dust1", "dust3", "dust5"};
};
template <>
struct Differences<ReceptionTest> {
  static constexpr const char* kSpotsTheSprayPasses[] = {"dust1", "dust2"};
};

using TheCleaningJobs = testing::Types<RoomTest, ReceptionTest>;
TYPED_TEST_SUITE(BothCleaningJobs, TheCleaningJobs);

TYPED_TEST(BothCleaningJobs, AReleasedItemSlidesHomeAndPulsesAgainStillReady) {
  ASSERT_NO_FATAL_FAILURE(this->play("open the bin"));
  const eng::Vec2 home = this->part("b3")->position();
  ASSERT_TRUE(this->down("b3"));
  EXPECT_TRUE(this->level()->tutorialHand()->isVisible());
  EXPECT_EQ(this->part("b3")->numberOfRunningActions(), 0u) << "its pulse stops while held";
  this->move({480, 600});  // nowhere near the bin
  this->up();
  EXPECT_FALSE(this->level()->tutorialHand()->isVisible());
  this->stepSeconds(0.2);
  EXPECT_NE(this->part("b3")->position(), home) << "still on its way";
  this->stepSeconds(0.25);
  EXPECT_EQ(this->part("b3")->position(), home);
  EXPECT_GT(this->part("b3")->numberOfRunningActions(), 0u) << "pulsing again";
  EXPECT_TRUE(this->level()->isItemReady(2));
}

TYPED_TEST(BothCleaningJobs,
           SevenDropsCheerWithTheSmallBurstTheEighthWithTheBigOneAndOpensTheSpraySlot) {
  ASSERT_NO_FATAL_FAILURE(this->play("open the bin"));
  // Any order: the eighth drop is the one that counts, whichever item it is.
  for (int number : {8, 1, 7, 2, 6, 4, 5}) {
    SCOPED_TRACE(number);
    const std::size_t from = this->heard.size();
    ASSERT_NO_FATAL_FAILURE(this->throwItem(number));
    EXPECT_EQ(this->heardCount("sounds/flower-join.mp3", from), 1);
    EXPECT_EQ(this->heardCount("sounds/completion.mp3", from), 1);
    EXPECT_EQ(this->heardCount("burst MyExp8", from), 1);
    EXPECT_EQ(this->heardCount("burst MyExp6", from), 0);
    EXPECT_TRUE(this->heardExpression(from));
  }
  EXPECT_EQ(this->level()->rubCounter(), 7);
  const std::size_t from = this->heard.size();
  ASSERT_NO_FATAL_FAILURE(this->throwItem(3));
  this->stepFrames(2);  // the cheer runs on the layer from the next frame
  EXPECT_EQ(this->heardCount("burst MyExp6", from), 1);
  EXPECT_EQ(this->heardCount("burst MyExp8", from), 0);
  EXPECT_FALSE(this->heardExpression(from));
  EXPECT_EQ(this->level()->rubCounter(), 8);
  EXPECT_FALSE(this->level()->isSlotReady(2));
  EXPECT_TRUE(this->stepUntilTrue([&] { return this->level()->isSlotReady(2); }, 2.1));
  EXPECT_EQ(this->level()->mainTimeline()->currentAnimation(), "binOut");
}

TYPED_TEST(BothCleaningJobs, TheSprayWorksOnItsOneDustSpotOnly) {
  using Tool = typename TypeParam::Tool;
  const char* sprayed = this->step("spray the spot").onto;
  ASSERT_NO_FATAL_FAILURE(this->playUpTo("spray the spot"));
  ASSERT_TRUE(this->down("spray"));
  EXPECT_TRUE(this->level()->tutorialHand()->isVisible());
  EXPECT_DOUBLE_EQ(this->level()->mainTimeline()->currentFrame(), 360) << "the held pose";
  for (const char* spot : Differences<TypeParam>::kSpotsTheSprayPasses) {
    this->move(this->at(spot));
    this->stepSeconds(0.5);
    EXPECT_TRUE(this->level()->isReady(Tool::Spray)) << "nothing on " << spot;
  }
  EXPECT_EQ(this->heardCount("sounds/spray.mp3"), 0);
  this->move(this->at(sprayed));
  EXPECT_FALSE(this->level()->isReady(Tool::Spray)) << sprayed << " takes it at once";
  this->up();
  this->stepSeconds(0.4);
  EXPECT_EQ(this->level()->mainTimeline()->currentAnimation(), "sprayMove");
  EXPECT_EQ(this->heardCount("sounds/spray.mp3"), 1);
  ASSERT_EQ(this->audio().playingEffects().size(), 1u);
  EXPECT_TRUE(this->audio().playingEffects()[0].loop);
  // The spraying goes on, then stops; only then does the cloth's slot come.
  const auto& spraying = this->step("spray the spot");
  ASSERT_TRUE(
      this->stepUntilTrue([&] { return this->audio().playingEffects().empty(); }, spraying.after))
      << "the spraying stops";
  EXPECT_FALSE(this->level()->isReady(Tool::Cloth));
  EXPECT_TRUE(this->stepUntilTrue([&] { return this->level()->isReady(Tool::Cloth); }, 1.0));
}

}  // namespace
