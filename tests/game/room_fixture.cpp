/*
 * Plays the room level through touches, one helper for each step of its chain. Nearly every helper
 * ends by waiting for the thing the next one needs, so they must be called in the order
 * playUpToPicture() shows, with hangPicture() last. An ASSERT leaves only the helper it stands in,
 * so callers wrap the helpers to stop as well.
 */
#include "room_fixture.hpp"

#include <algorithm>
#include <regex>

#include "core/SettingsKeys.hpp"
#include "screens/GamePlaySceneLevelSelection.hpp"
#include "screens/MainMenu.hpp"

namespace testing_support {

void RoomTest::SetUp() {
  JobTest::SetUp();
  openJob<GamePlaySceneCleaning>("btn1");
}

void RoomTest::openBin() {
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(1); }, 5.0));
  ASSERT_TRUE(down("grid/btn1"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isItemReady(0); }, 3.0));
}

void RoomTest::throwItem(int number) {
  const std::string item = "b" + std::to_string(number);
  ASSERT_TRUE(down(item));
  move(at("dummy"));
  up();
  stepFrames(1);
  ASSERT_FALSE(part(item)->isVisible()) << item << " went into the bin";
  ASSERT_FALSE(keys::read(keys::touchState)) << "every drop closes the touch gate";
  // The room keeps its gate shut for two seconds after a drop, hence the 2.5 s limit; the next
  // item would be refused earlier.
  ASSERT_TRUE(stepUntilTrue([] { return keys::read(keys::touchState); }, 2.5)) << "the drop reopens the gate";
}

void RoomTest::throwAllItems() {
  for (int i = 1; i <= GamePlaySceneCleaning::kItems; ++i) throwItem(i);
}

void RoomTest::bringSpray() {
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(2); }, 5.0));
  ASSERT_TRUE(down("grid/btn2"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Spray); }, 3.0));
}

void RoomTest::sprayTheSpot() {
  ASSERT_TRUE(down("spray"));
  move(at("dust4"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Cloth); }, 10.0));
}

void RoomTest::wipeDust() {
  ASSERT_TRUE(down("grid/btn3"));
  // 103 rubs at 2 each leave 255 - 206 = 49, and the 104th clears the spot.
  for (int i = 1; i <= GamePlaySceneCleaning::kDustSpots; ++i) rubOn("dust" + std::to_string(i), 104);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::MirrorCloth); }, 3.0));
}

void RoomTest::polishMirror() {
  ASSERT_TRUE(down("grid/btn4"));
  // The mirror fades further before it is done: 118 rubs leave 19, and the 119th clears it.
  rubOn("mirror1", 119);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isSlotReady(5); }, 3.0));
}

void RoomTest::bringMachine() {
  ASSERT_TRUE(down("grid/btn5"));
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Machine); }, 3.0));
}

void RoomTest::scrubStain() {
  ASSERT_TRUE(down("cleanMachine"));
  rubOn("rub", 119);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Brush); }, 6.0));
}

void RoomTest::scrubPaint() {
  ASSERT_TRUE(down("brush"));
  rubOn("paint1", 104);
  rubOn("paint2", 104);
  up();
  ASSERT_TRUE(stepUntilTrue([&] { return room()->isReady(Tool::Picture); }, 3.0));
}

// Ends on the release without waiting, because no further tool follows; the caller steps the time
// itself.
void RoomTest::hangPicture() {
  ASSERT_TRUE(down("pic"));
  move(at("shadow"));
  up();
}

void RoomTest::playUpToCloth() {
  openBin();
  throwAllItems();
  bringSpray();
  sprayTheSpot();
}

void RoomTest::playUpToPicture() {
  playUpToCloth();
  wipeDust();
  polishMirror();
  bringMachine();
  scrubStain();
  scrubPaint();
}

}  // namespace testing_support
