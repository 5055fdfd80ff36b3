/*
 * Checks how actions behave on a node, stepping the director frame by frame instead of waiting for
 * real time. Most tests put a node on stage, start an action, step a known number of frames and
 * compare the position, the scale or a callback counter. A frame is 1/30 s unless a test sets
 * another interval, so expected frame numbers follow from the durations. stepFrames takes a number
 * of frames, while stepUntil takes a point on the director's clock, not a length of time.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "support/engine_fixture.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

class ActionTest : public EngineTest {
 protected:
  // Gives a node whose actions run at once. The layer holds the node after the return, so the
  // plain pointer is good as long as the node stays in the tree.
  Node* stageNode() {
    Layer* layer = showLayer();
    auto n = Node::create();
    layer->addChild(n);
    return n;
  }
};

TEST_F(ActionTest, SequenceFiresEachStepAtTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    double interval;
    std::uint64_t frameA, frameB;
  };
  // [wait 0.3, call A, wait 1.4, call B]: A at 0.3 s, B at 1.7 s.
  const Case cases[] = {{1.0 / 30, 9, 51}, {1.0 / 60, 18, 102}, {0.25, 2, 7}, {1.0 / 7, 3, 12}};
  // At 1/7 s a frame, A is due in frame 3 (0.4286 s, as two frames make just 0.2857 s) and B in
  // frame 12 (1.7143 s). If the second wait began when A fired, B would come at 1.8286 s, in frame
  // 13, so the late part of a step must count towards the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    director().setAnimationInterval(c.interval);
    Node* n = stageNode();
    const std::uint64_t start = director().frameCount();
    std::uint64_t atA = 0, atB = 0;
    n->runAction(Sequence::create(
        {Wait::create(0.3), Call::create([&] { atA = director().frameCount(); }), Wait::create(1.4),
         Call::create([&] { atB = director().frameCount(); })}));
    stepFrames(200);
    EXPECT_EQ(atA - start, c.frameA);
    EXPECT_EQ(atB - start, c.frameB);
    director().shutdown();
  }
}

TEST_F(ActionTest, AnActionCountsItsTimeFromWhenItStarted) {
  Node* n = stageNode();
  stepFrames(10);
  std::uint64_t fired = 0;
  n->runAction(Sequence::create(
      {Wait::create(0.5), Call::create([&] { fired = director().frameCount(); })}));
  stepFrames(30);
  // 0.5 s are 15 frames, added to the 10 that passed before the action began.
  EXPECT_EQ(fired, 25u);
}

TEST_F(ActionTest, LongFramesCarryTheRestOfTheirTimeIntoTheNextStep) {
  director().setAnimationInterval(0.25);
  Node* n = stageNode();
  // Three steps end inside the first two frames; each still runs to its end.
  n->runAction(Sequence::create(
      {MoveTo::create(0.1, {10, 0}), MoveBy::create(0.1, {0, 10}), MoveTo::create(0.4, {50, 10})}));
  stepFrames(1);  // t = 0.25: first two done, the third 0.05 s in
  // The third move lasts 0.4 s, so 0.05 s is an eighth of the way from 10 to 50, which gives x =
  // 15.
  EXPECT_NEAR(n->position().x, 10 + 40 * 0.125f, 1e-4);
  EXPECT_NEAR(n->position().y, 10, 1e-4);
  // The sequence lasts 0.6 s and three frames make 0.75 s, so the action is over and must have
  // left the node.
  stepFrames(2);
  EXPECT_EQ(n->position(), (Vec2{50, 10}));
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsExactRhythmAcrossRounds) {
  Node* n = stageNode();
  int count = 0;
  n->runAction(
      RepeatForever::create(Sequence::create({Wait::create(0.1), Call::create([&] { ++count; })})));
  stepUntil(3.0);
  // A round is exactly 3 frames and 3.0 s are 90, so the last call falls on the last frame. One
  // rounding slip that makes a call a frame late would already give 29.
  EXPECT_EQ(count, 30);  // no drift, no lost round
}

// Scale of the pulse [wait t, scale to 1.1, wait t, scale to 1.0] at eased time e.
float pulseScaleAt(double e) {
  // The four steps are equally long, so each takes a quarter of the cycle. At e = 0.375 the scale
  // is halfway up, at 1.05.
  if (e < 0.25) return 1.0f;
  if (e < 0.5) return 1.0f + 0.1f * static_cast<float>((e - 0.25) / 0.25);
  if (e < 0.75) return 1.1f;
  return 1.1f - 0.1f * static_cast<float>((e - 0.75) / 0.25);
}

TEST_F(ActionTest, EasingAppliesToTheWholeSequenceAndThePulseRepeatsUntilStopped) {
  Node* n = stageNode();
  n->runAction(RepeatForever::create(Eased::create(
      Easing::BounceInOut, Sequence::create({Wait::create(0.3), ScaleTo::create(0.3, 1.1f),
                                             Wait::create(0.3), ScaleTo::create(0.3, 1.0f)}))));
  bool sawBackwards = false;
  float previous = 1.f;
  for (int frame = 1; frame <= 72; ++frame) {  // two 1.2 s cycles
    stepFrames(1);
    // A round starts and ends at scale 1, so it does not matter on which side of the boundary a
    // frame such as 36 (1.2 s) lands.
    const double cycle = std::fmod(frame / 30.0, 1.2) / 1.2;
    SCOPED_TRACE(frame);
    EXPECT_NEAR(n->scaleX(), pulseScaleAt(ease(Easing::BounceInOut, cycle)), 2e-4);
    // Past frame 20 of a 36-frame round the pulse is in its second half, where it holds 1.1 or
    // shrinks. A rise there can come only from eased time running backwards; the 1e-4 keeps
    // rounding noise from counting as one.
    if (frame % 36 > 20 && n->scaleX() > previous + 1e-4) sawBackwards = true;
    previous = n->scaleX();
  }
  EXPECT_TRUE(sawBackwards) << "the bounce swings the scale back up while it shrinks";
  n->stopAllActions();
  const float frozen = n->scaleX();
  stepFrames(40);
  EXPECT_EQ(n->scaleX(), frozen);
}

TEST_F(ActionTest, EasingsHitTheirEndsAndBackOvershoots) {
  for (Easing e : {Easing::Linear, Easing::BounceInOut, Easing::CubicInOut, Easing::BackInOut,
                   Easing::ExponentialInOut}) {
    // The tight tolerance matters for the exponential curve: a formula like 2^(20t-10)/2 gives
    // about 0.00049 at t = 0, so its ends need exact handling.
    EXPECT_NEAR(ease(e, 0.0), 0.0, 1e-9);
    EXPECT_NEAR(ease(e, 1.0), 1.0, 1e-9);
    EXPECT_NEAR(ease(e, 0.5), 0.5, 1e-9);
  }
  // Eased time may leave the range 0 to 1, so code that uses it must cope with values outside it.
  EXPECT_LT(ease(Easing::BackInOut, 0.1), 0.0);
  EXPECT_GT(ease(Easing::BackInOut, 0.9), 1.0);
  EXPECT_LT(ease(Easing::CubicInOut, 0.25), 0.25);
}

TEST_F(ActionTest, ShakeReturnsToItsStartEveryRound) {
  Node* n = stageNode();
  n->setPosition(100, 100);
  n->runAction(RepeatForever::create(
      Sequence::create({MoveBy::create(0.2, {2, -5}), MoveBy::create(0.2, {-2, 5})})));
  stepUntil(0.2);
  EXPECT_NEAR(n->position().x, 102, 1e-4);
  EXPECT_NEAR(n->position().y, 95, 1e-4);
  // The tolerance is wider than after the half round above, as float errors may add up over 1200
  // frames.
  stepUntil(40.0);  // 100 rounds: no creeping away
  EXPECT_NEAR(n->position().x, 100, 1e-3);
  EXPECT_NEAR(n->position().y, 100, 1e-3);
}

// A shaking pointer moved somewhere else keeps shaking there; two relative moves add up.
TEST_F(ActionTest, AShakingNodeMovedElsewhereShakesWhereItWasPut) {
  Node* n = stageNode();
  n->setPosition(100, 100);
  n->runAction(RepeatForever::create(
      Sequence::create({MoveBy::create(0.2, {2, -5}), MoveBy::create(0.2, {-2, 5})})));
  stepUntil(0.1);
  n->setPosition(500, 300);
  // At 0.1 s the node had made (1, -2.5) of the first move. From (500, 300) it still gets the
  // other (1, -2.5) and then (-2, 5), which ends at (499, 302.5). A move that wrote positions
  // based on its old start would pull it back near 100.
  stepUntil(0.4);
  EXPECT_NEAR(n->position().x, 499, 1e-3) << "back to where it was put, less the half step it had made";
  EXPECT_NEAR(n->position().y, 302.5, 1e-3);

  Node* m = stageNode();
  m->setPosition(0, 0);
  m->runAction(MoveBy::create(0.3, {30, 0}));
  // Both moves run at the same time on one node, so each may add just its own change. If one wrote
  // a whole position, the other's share would be lost.
  m->runAction(MoveBy::create(0.3, {0, 60}));
  stepUntil(1.0);
  EXPECT_NEAR(m->position().x, 30, 1e-3);
  EXPECT_NEAR(m->position().y, 60, 1e-3);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOffStage) {
  Layer* layer = showLayer();
  auto n = Node::create();
  int fired = 0;
  n->runAction(Sequence::create({Wait::create(0.5), Call::create([&] { ++fired; })}));
  stepFrames(30);
  EXPECT_EQ(fired, 0);
  layer->addChild(n);  // counts from here
  // 0.5 s are 15 frames: after 14 nothing may have fired, and the next one must fire. The 30
  // frames spent off stage count for nothing.
  stepFrames(14);
  EXPECT_EQ(fired, 0);
  stepFrames(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(ActionTest, PausedDirectorFreezesClockAndActions) {
  Node* n = stageNode();
  int fired = 0;
  n->runAction(Sequence::create({Wait::create(0.2), Call::create([&] { ++fired; })}));
  stepFrames(3);
  engine().enterBackground();
  EXPECT_FALSE(director().stepFrame());
  // Asking for 100 frames in the background changes neither the frame count nor the action's time.
  // The wait of 0.2 s needs 6 frames, so the 3 after the return complete the 3 from before.
  stepFrames(100);
  EXPECT_EQ(director().frameCount(), 3u);
  EXPECT_EQ(fired, 0);
  engine().enterForeground();
  stepFrames(3);
  EXPECT_EQ(fired, 1);
}

TEST_F(ActionTest, CallbacksMayStopEverythingOrRemoveTheirNode) {
  Node* n = stageNode();
  Ref<Node> keep(n);
  int after = 0;
  // The second call is due at the same moment as the first. The sequence therefore has to notice,
  // right after a callback returns, that it was stopped.
  n->runAction(Sequence::create({Wait::create(0.1), Call::create([&] { n->stopAllActions(); }),
                                 Call::create([&] { ++after; })}));
  Ref<Node> created = Node::create();
  n->parent()->addChild(created);
  Node* other = created;
  created = nullptr;  // the tree holds the only reference
  // The callback captures a plain pointer, since a Ref in it would keep the node alive. Removing
  // the node thus gives up the tree's reference while the node's own sequence is still being
  // stepped.
  other->runAction(
      Sequence::create({Wait::create(0.1), Call::create([&] { other->removeFromParent(); }),
                        Call::create([&] { ++after; })}));
  stepFrames(10);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine().actions().numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, BadActionsHaveOneDocumentedOutcome) {
  Node* n = stageNode();
  // Negative and non-finite durations are clamped to 0: the step happens at the first frame.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    logs.clear();
    int fired = 0;
    n->runAction(Sequence::create({Wait::create(bad), Call::create([&] { ++fired; })}));
    // The warning comes when the wait is created, before any frame is stepped.
    EXPECT_EQ(logCount("not a finite non-negative"), 1);
    stepFrames(1);
    EXPECT_EQ(fired, 1);
  }
  logs.clear();
  EXPECT_EQ(n->runAction(nullptr), nullptr);
  EXPECT_EQ(logCount("no action given"), 1);

  auto wait = Wait::create(1.0);
  auto other = Node::create();
  n->parent()->addChild(other);
  // One action object can serve one node at a time. The second node is refused with null while the
  // first runs it, and accepted once the full second has passed.
  EXPECT_NE(n->runAction(wait), nullptr);
  EXPECT_EQ(other->runAction(wait), nullptr);  // already running elsewhere
  EXPECT_EQ(logCount("already running"), 1);
  stepUntil(director().time() + 1.0);
  EXPECT_NE(other->runAction(wait), nullptr) << "a finished action may run again";

  auto orphan = Wait::create(1);
  EXPECT_FALSE(engine().actions().addAction(orphan, nullptr, false));
  EXPECT_EQ(logCount("needs a node"), 1);
  // A null step is left out, so the duration is that of the remaining wait.
  EXPECT_EQ(Sequence::create({nullptr, Wait::create(0.5)})->duration(), 0.5);
}

TEST_F(ActionTest, StopByTagAndCounting) {
  Node* n = stageNode();
  auto a = Wait::create(5);
  a->setTag(7);
  n->runAction(a);
  n->runAction(Wait::create(5));
  EXPECT_EQ(n->numberOfRunningActions(), 2u);
  n->stopActionByTag(7);
  EXPECT_EQ(n->numberOfRunningActions(), 1u);
  // The Ref in a keeps the stopped action alive, so it can still be asked for its state.
  EXPECT_FALSE(a->isRunning());
}

}  // namespace
