/*
 * Checks the common behaviour that screens inherit from loadAd: the touch gate, the factories, the
 * change of scene and the node animations. The screens are made through createScreen or
 * createScreenScene, and the timed tests step the running director by frames of 1/30 s, so frame
 * counts stand for durations.
 */
#include <gmock/gmock.h>

#include "core/ScreenFactory.hpp"
#include "core/SettingsKeys.hpp"
#include "core/loadAd.hpp"
#include "support/game_fixture.hpp"

using testing_support::GameTest;

namespace {

class PlainScreen : public loadAd {};
// A failed init() must make both factories return an empty reference, not a half-built screen or a
// scene without one.
class FailingScreen : public loadAd {
 public:
  bool init() override { return false; }
};

class ToolkitTest : public GameTest {};

TEST_F(ToolkitTest, TheGateIsOpenOnAFreshInstallAndEveryScreenReopensIt) {
  auto screen = createScreen<PlainScreen>();
  engine().settings();  // a fresh store
  EXPECT_TRUE(screen->isSceneTouchEnable());
  screen->disableSceneTouch();
  EXPECT_FALSE(screen->isSceneTouchEnable());
  auto next = createScreen<PlainScreen>();
  EXPECT_TRUE(next->isSceneTouchEnable());
  // The first write recorded is the one made while the first screen was constructed, before the
  // test touched the gate.
  EXPECT_EQ(writes.front(), "touchState=true") << "construction opens the gate";
}

TEST_F(ToolkitTest, FactoriesYieldNothingWhenTheBuildFails) {
  EXPECT_FALSE(createScreen<FailingScreen>());
  EXPECT_FALSE(createScreenScene<FailingScreen>());
  auto scene = createScreenScene<PlainScreen>();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->children().size(), 1u);
  EXPECT_NE(dynamic_cast<PlainScreen*>(scene->children()[0].get()), nullptr);
}

TEST_F(ToolkitTest, RunSceneFadesForHalfASecondAndShowsNoInterstitial) {
  auto first = createScreenScene<PlainScreen>();
  director().runWithScene(first);
  auto* screen = static_cast<PlainScreen*>(first->children()[0].get());
  screen->runWithInterScene(&createScreenScene<PlainScreen>);
  EXPECT_TRUE(director().isInTransition());
  // The fade takes 15 frames, 0.5 s: still running after 14, over after one more.
  stepFrames(14);
  EXPECT_TRUE(director().isInTransition());
  stepFrames(1);
  EXPECT_FALSE(director().isInTransition());
  EXPECT_TRUE(sent.empty());
}

TEST_F(ToolkitTest, PulseAndShakeUseTheCallersValues) {
  auto scene = createScreenScene<PlainScreen>();
  director().runWithScene(scene);
  auto* screen = static_cast<PlainScreen*>(scene->children()[0].get());
  auto node = eng::Node::create();
  node->setPosition(100, 100);
  screen->addChild(node);
  screen->shakeNode(node, 2, -5, 0.2f);
  // Six frames are the 0.2 s passed in, so the node is at the full offset: 100 + 2 and 100 - 5.
  stepFrames(6);
  EXPECT_NEAR(node->position().x, 102, 1e-3);
  EXPECT_NEAR(node->position().y, 95, 1e-3);
  // Ends the shake, so that the pulse is the one action counted at the end.
  node->stopAllActions();
  screen->scaleUpDown(node, 0.3f, 1.1f, 1.0f);
  stepFrames(18);  // half the 1.2 s cycle: the bounce-eased sequence is at its peak scale
  EXPECT_NEAR(node->scaleX(), 1.1f, 1e-3);
  EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

}  // namespace
