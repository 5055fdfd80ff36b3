/*
 * Pins down how actions spend time: when steps fire, how leftover time carries over, how easing
 * and repeats behave, and what stopping, pausing or bad input does. Each test puts actions on a
 * node, steps the director by frames or up to a time, then reads positions, counters or logs.
 * Unless a test sets another interval, the frame counts rest on 30 frames a second, so 0.5 s is 15
 * frames.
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
  // Gives a node that is already on stage, so its actions run from the next frame. The layer holds
  // the reference, which is why a plain pointer can be returned.
  Node* stageNode() {
    Layer* layer = showLayer();
    auto n = Node::create();
    layer->addChild(n);
    return n;
  }
};

// B is due 1.7 s after the start, not 1.4 s after the frame in which A fired. At 0.25 s a frame, A
// fires in frame 2 (0.5 s) and B in frame 7 (1.75 s); counting from A's frame would give frame 8.
TEST_F(ActionTest, SequenceFiresEachStepAtTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    double interval;
    std::uint64_t frameA, frameB;
  };
  // [wait 0.3, call A, wait 1.4, call B]: A at 0.3 s, B at 1.7 s.
  const Case cases[] = {{1.0 / 30, 9, 51}, {1.0 / 60, 18, 102}, {0.25, 2, 7}, {1.0 / 7, 3, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    director().setAnimationInterval(c.interval);
    Node* n = stageNode();
    // Frames are counted from here, so the result does not depend on where the director's counter
    // stands.
    const std::uint64_t start = director().frameCount();
    std::uint64_t atA = 0, atB = 0;
    n->runAction(Sequence::create(
        {Wait::create(0.3), Call::create([&] { atA = director().frameCount(); }), Wait::create(1.4),
         Call::create([&] { atB = director().frameCount(); })}));
    // Enough for the shortest interval too: 200 frames at 1/60 s are 3.3 s, well past 1.7 s.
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
  // Ten frames pass first and the wait takes 15 more. Had the idle time counted, the call would
  // have come sooner.
  EXPECT_EQ(fired, 25u);
}

TEST_F(ActionTest, LongFramesCarryTheRestOfTheirTimeIntoTheNextStep) {
  director().setAnimationInterval(0.25);
  Node* n = stageNode();
  // Three steps end inside the first two frames; each still runs to its end.
  n->runAction(Sequence::create(
      {MoveTo::create(0.1, {10, 0}), MoveBy::create(0.1, {0, 10}), MoveTo::create(0.4, {50, 10})}));
  stepFrames(1);  // t = 0.25: first two done, the third 0.05 s in
  // The third move starts from x = 10 and has used 0.05 of its 0.4 s, an eighth of the 40 units,
  // so x is 15.
  EXPECT_NEAR(n->position().x, 10 + 40 * 0.125f, 1e-4);
  EXPECT_NEAR(n->position().y, 10, 1e-4);
  // The sequence lasts 0.6 s in all and three frames make 0.75 s, so it has ended and left the
  // node.
  stepFrames(2);
  EXPECT_EQ(n->position(), (Vec2{50, 10}));
  EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsExactRhythmAcrossRounds) {
  Node* n = stageNode();
  int count = 0;
  n->runAction(
      RepeatForever::create(Sequence::create({Wait::create(0.1), Call::create([&] { ++count; })})));
  // A round is three frames long and the 30th call falls exactly on 3.0 s, so even a slight delay
  // per round would leave the count short.
  stepUntil(3.0);
  EXPECT_EQ(count, 30);  // no drift, no lost round
}

// The pulse [wait 0.3, scale to 1.1, wait 0.3, scale to 1.0] eased by the bounce as a whole, at
// frames 1 to 36 of its 1.2 s cycle at 30 frames a second. Worked out from Penner's bounce
// in-out and the pulse's four quarters by tests/engine/oracles/easings.py, not by ease().
constexpr float kBouncedPulse[36] = {
    1.000000f, 1.000000f, 1.000000f, 1.000000f, 1.000000f, 1.000000f,  // frames 1-6
    1.000000f, 1.000000f, 1.000000f, 1.000000f, 1.000000f, 1.000000f,  // 7-12
    1.000000f, 1.025309f, 1.057986f, 1.081327f, 1.095332f, 1.100000f,  // 13-18
    1.100000f, 1.100000f, 1.100000f, 1.100000f, 1.083295f, 1.031944f,  // 19-24
    1.012924f, 1.034568f, 1.046875f, 1.049846f, 1.043480f, 1.027778f,  // 25-30
    1.002739f, 1.010031f, 1.012153f, 1.004938f, 1.002971f, 1.000000f,  // 31-36
};

// The easing bends the progress of the whole 1.2 s sequence, not of each step. At frame 14 the
// plain progress is 0.389 and the eased one 0.313; the first quarter is the wait, so the growing
// step is 0.253 done and the scale is 1.0253.
TEST_F(ActionTest, EasingAppliesToTheWholeSequenceAndThePulseRepeatsUntilStopped) {
  Node* n = stageNode();
  n->runAction(RepeatForever::create(Eased::create(
      Easing::BounceInOut, Sequence::create({Wait::create(0.3), ScaleTo::create(0.3, 1.1f),
                                             Wait::create(0.3), ScaleTo::create(0.3, 1.0f)}))));
  bool sawBackwards = false;
  float previous = 1.f;
  for (int frame = 1; frame <= 72; ++frame) {  // two 1.2 s cycles
    stepFrames(1);
    SCOPED_TRACE(frame);
    EXPECT_NEAR(n->scaleX(), kBouncedPulse[(frame - 1) % 36], 2e-4);
    // Past frame 20 of a cycle the scale should be holding or shrinking, so any rise comes from
    // the bounce, as from 1.0129 at frame 25 to 1.0346 at frame 26.
    if (frame % 36 > 20 && n->scaleX() > previous + 1e-4) sawBackwards = true;
    previous = n->scaleX();
  }
  EXPECT_TRUE(sawBackwards) << "the bounce swings the scale back up while it shrinks";
  n->stopAllActions();
  const float frozen = n->scaleX();
  // Forty frames are more than a full cycle, so a pulse still running would have shown itself.
  stepFrames(40);
  EXPECT_EQ(n->scaleX(), frozen);
}

// Every curve has to meet 0, 0.5 and 1 at those same times. Back in-out alone is checked for
// leaving the range: about -0.038 at 0.1 and 1.038 at 0.9.
TEST_F(ActionTest, EasingsHitTheirEndsAndBackOvershoots) {
  for (Easing e : {Easing::Linear, Easing::BounceInOut, Easing::CubicInOut, Easing::BackInOut,
                   Easing::ExponentialInOut}) {
    EXPECT_NEAR(ease(e, 0.0), 0.0, 1e-9);
    EXPECT_NEAR(ease(e, 1.0), 1.0, 1e-9);
    EXPECT_NEAR(ease(e, 0.5), 0.5, 1e-9);
  }
  EXPECT_LT(ease(Easing::BackInOut, 0.1), 0.0);
  EXPECT_GT(ease(Easing::BackInOut, 0.9), 1.0);
  // The cubic starts slowly: 4 · 0.25³ is 0.0625, far below the straight line.
  EXPECT_LT(ease(Easing::CubicInOut, 0.25), 0.25);
}

// Inside the curves, against Robert Penner's published equations (the bounce's four segments on
// both halves; back with the overshoot 1.70158 · 1.525 of the in-out form), evaluated in their
// original (t, b, c, d) form by tests/engine/oracles/easings.py, which shares no code with ease().
TEST_F(ActionTest, EasingsFollowThePublishedCurvesInside) {
  // The times pair up around 0.5, and each curve's values at a pair add up to 1, as with the
  // bounce's 0.0077 at 0.02 and 0.9923 at 0.98. A mistake in one half therefore shows against the
  // other.
  constexpr double kTimes[10] = {0.02, 0.05, 0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 0.95, 0.98};
  const struct {
    Easing easing;
    const char* name;
    double values[10];
  } curves[] = {
      {Easing::BounceInOut,
       "bounce in-out",
       {0.007700000, 0.005937500, 0.030000000, 0.117187500, 0.348750000, 0.651250000, 0.882812500,
        0.970000000, 0.994062500, 0.992300000}},
      {Easing::CubicInOut,
       "cubic in-out",
       {0.000032000, 0.000500000, 0.004000000, 0.062500000, 0.256000000, 0.744000000, 0.937500000,
        0.996000000, 0.999500000, 0.999968000}},
      {Easing::BackInOut,
       "back in-out",
       {-0.001960890, -0.011177093, -0.037518552, -0.099681844, 0.089925792, 0.910074208,
        1.099681844, 1.037518552, 1.011177093, 1.001960890}},
      {Easing::ExponentialInOut,
       "exponential in-out",
       {0.000644291, 0.000976562, 0.001953125, 0.015625000, 0.125000000, 0.875000000, 0.984375000,
        0.998046875, 0.999023438, 0.999355709}},
      {Easing::Linear, "linear", {0.02, 0.05, 0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 0.95, 0.98}},
  };
  // The table has nine decimals, so the tolerance of 2e-9 leaves little beyond its own rounding.
  for (const auto& curve : curves)
    for (int i = 0; i < 10; ++i)
      EXPECT_NEAR(ease(curve.easing, kTimes[i]), curve.values[i], 2e-9)
          << curve.name << " at " << kTimes[i];
}

// One round is 0.4 s, out by (2, -5) and back. The later check allows a little more error, since
// 200 moves have added up by then.
TEST_F(ActionTest, ShakeReturnsToItsStartEveryRound) {
  Node* n = stageNode();
  n->setPosition(100, 100);
  n->runAction(RepeatForever::create(
      Sequence::create({MoveBy::create(0.2, {2, -5}), MoveBy::create(0.2, {-2, 5})})));
  stepUntil(0.2);
  EXPECT_NEAR(n->position().x, 102, 1e-4);
  EXPECT_NEAR(n->position().y, 95, 1e-4);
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
  // Half of the first move is done by now, so (1, -2.5) of it is still to come. From (500, 300)
  // that leads to (501, 297.5), and the move back by (-2, 5) ends at (499, 302.5).
  n->setPosition(500, 300);
  stepUntil(0.4);
  EXPECT_NEAR(n->position().x, 499, 1e-3) << "back to where it was put, less the half step it had made";
  EXPECT_NEAR(n->position().y, 302.5, 1e-3);

  Node* m = stageNode();
  m->setPosition(0, 0);
  // Both moves run at once on one node, which works only if each adds its own share instead of
  // setting a position worked out from its start.
  m->runAction(MoveBy::create(0.3, {30, 0}));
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
  // Twice the length of the wait, so a clock running off stage would have fired the call.
  stepFrames(30);
  EXPECT_EQ(fired, 0);
  layer->addChild(n);  // counts from here
  // The wait needs 15 frames on stage: after 14 nothing may have happened, and the next one fires.
  stepFrames(14);
  EXPECT_EQ(fired, 0);
  stepFrames(1);
  EXPECT_EQ(fired, 1);
}

// The wait is six frames long: three pass before the pause and three after it. The 100 frames
// asked for in between must add nothing to the frame counter or to the wait.
TEST_F(ActionTest, PausedDirectorFreezesClockAndActions) {
  Node* n = stageNode();
  int fired = 0;
  n->runAction(Sequence::create({Wait::create(0.2), Call::create([&] { ++fired; })}));
  stepFrames(3);
  engine().enterBackground();
  EXPECT_FALSE(director().stepFrame());
  stepFrames(100);
  EXPECT_EQ(director().frameCount(), 3u);
  EXPECT_EQ(fired, 0);
  engine().enterForeground();
  stepFrames(3);
  EXPECT_EQ(fired, 1);
}

// A callback may end the very sequence that is calling it, by stopping the node's actions or by
// removing the node. The step behind it must not run, so the shared counter stays at 0, and no
// action may remain registered.
TEST_F(ActionTest, CallbacksMayStopEverythingOrRemoveTheirNode) {
  Node* n = stageNode();
  Ref<Node> keep(n);
  int after = 0;
  n->runAction(Sequence::create({Wait::create(0.1), Call::create([&] { n->stopAllActions(); }),
                                 Call::create([&] { ++after; })}));
  Ref<Node> created = Node::create();
  n->parent()->addChild(created);
  Node* other = created;
  created = nullptr;  // the tree holds the only reference
  // Removing this node drops its last reference from within its own callback, the harder of the
  // two cases.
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
    // Emptied in each pass, so the count below covers this value's message alone.
    logs.clear();
    int fired = 0;
    n->runAction(Sequence::create({Wait::create(bad), Call::create([&] { ++fired; })}));
    EXPECT_EQ(logCount("not a finite non-negative"), 1);
    stepFrames(1);
    EXPECT_EQ(fired, 1);
  }
  logs.clear();
  // A null action is refused with one log line, and null is returned.
  EXPECT_EQ(n->runAction(nullptr), nullptr);
  EXPECT_EQ(logCount("no action given"), 1);

  // One action object is offered to two nodes: the second is refused while the first still runs
  // it, and accepted once it has finished.
  auto wait = Wait::create(1.0);
  auto other = Node::create();
  n->parent()->addChild(other);
  EXPECT_NE(n->runAction(wait), nullptr);
  EXPECT_EQ(other->runAction(wait), nullptr);  // already running elsewhere
  EXPECT_EQ(logCount("already running"), 1);
  // Counted from the current time, because the loop above has already used some frames.
  stepUntil(director().time() + 1.0);
  EXPECT_NE(other->runAction(wait), nullptr) << "a finished action may run again";

  auto orphan = Wait::create(1);
  EXPECT_FALSE(engine().actions().addAction(orphan, nullptr, false));
  EXPECT_EQ(logCount("needs a node"), 1);
  // A null step is left out and the rest of the sequence is kept, so the length is that of the
  // remaining wait.
  EXPECT_EQ(Sequence::create({nullptr, Wait::create(0.5)})->duration(), 0.5);
}

// Only the first wait carries the tag, so stopping by tag must leave the other one running. The
// local reference keeps the stopped action alive for the last check.
TEST_F(ActionTest, StopByTagAndCounting) {
  Node* n = stageNode();
  auto a = Wait::create(5);
  a->setTag(7);
  n->runAction(a);
  n->runAction(Wait::create(5));
  EXPECT_EQ(n->numberOfRunningActions(), 2u);
  n->stopActionByTag(7);
  EXPECT_EQ(n->numberOfRunningActions(), 1u);
  EXPECT_FALSE(a->isRunning());
}

}  // namespace
