/*
 * Opens a 1280 x 720 view on top of the game fixture and drives the game with touches and host
 * messages. A tap goes from the node's centre to view points, to pixels and back, then out as
 * Began and Ended.
 */
#include "support/game_flow.hpp"

#include <gtest/gtest.h>

namespace testing_support {

void GameFlowTest::SetUp() {
  GameTest::SetUp();
  engine().view().open("test");
  engine().view().setFrameSize({1280, 720});
  engine().setUrlOpener([this](const std::string& url) { urls.push_back(url); });
}

eng::Vec2 GameFlowTest::centreOf(eng::Node* node) const {
  const eng::Size s = node->contentSize();
  return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

bool GameFlowTest::tapNode(eng::Node* node) {
  EXPECT_NE(node, nullptr);
  // EXPECT_NE only records the failure, so the null must still be stopped here.
  if (!node) return false;
  // Through window pixels and back, as a real finger goes.
  const eng::Vec2 px = engine().view().pointsToPixels(centreOf(node));
  const eng::Vec2 p = engine().view().pixelsToPoints(px);
  const bool claimed = events().dispatchTouch(eng::TouchPhase::Began, 1, p);
  events().dispatchTouch(eng::TouchPhase::Ended, 1, p);
  return claimed;
}

void GameFlowTest::answerBanner(int height) {
  // The height travels as a quoted string: 90 gives "bundleid":"90".
  engine().host().post(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":")" +
                       std::to_string(height) + "\"}}");
}

}  // namespace testing_support
