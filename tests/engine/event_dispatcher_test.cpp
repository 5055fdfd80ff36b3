/*
 * Sends touches, keys and acceleration straight to the dispatcher and checks who hears them and in
 * what order. Test listeners append their name and the phase to one shared list, which is compared
 * whole, so an extra call fails just like a missing one. A listener is registered either with a
 * node, where drawing order decides its turn, or with a fixed number, where negative numbers come
 * before the node listeners and positive ones after. A listener must claim a touch at its start to
 * hear the later phases.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

class EventsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    layer = showLayer();
  }
  // A listener that notes "<name>:<phase>" and claims when told to.
  Ref<TouchListener> noting(const std::string& name, bool claims, bool swallows) {
    auto l = TouchListener::create();
    l->swallowTouches = swallows;
    // The returned value is the claim. Name and claims are captured by copy because the arguments
    // are gone when the touch arrives; heard is reached through the fixture, which must outlive
    // the listener.
    l->onBegan = [this, name, claims](Touch&) {
      heard.push_back(name + ":began");
      return claims;
    };
    l->onMoved = [this, name](Touch&) { heard.push_back(name + ":moved"); };
    l->onEnded = [this, name](Touch&) { heard.push_back(name + ":ended"); };
    l->onCancelled = [this, name](Touch&) { heard.push_back(name + ":cancelled"); };
    return l;
  }
  // The layer keeps the node alive once the local reference ends, so the plain pointer is good for
  // as long as the node stays attached.
  Node* child(int z) {
    auto n = Node::create();
    layer->addChild(n, z);
    return n;
  }
  Layer* layer = nullptr;
  std::vector<std::string> heard;
};

// The node drawn later, z 1, is asked first. It claims and swallows, which ends the search, so the
// listener at z 0 does not even hear the start.
TEST_F(EventsTest, SwallowingListenerOnTopHidesTheTouchFromTheOneBelow) {
  events().addListener(noting("below", true, true), child(0));
  events().addListener(noting("top", true, true), child(1));
  events().dispatchTouch(TouchPhase::Began, 1, {10, 10});
  events().dispatchTouch(TouchPhase::Moved, 1, {12, 10});
  events().dispatchTouch(TouchPhase::Ended, 1, {12, 10});
  EXPECT_THAT(heard, testing::ElementsAre("top:began", "top:moved", "top:ended"));
}

// Stopping a touch takes both a claim and swallowing. The top one swallows but does not claim, so
// it drops out after the start; the middle one claims but lets the touch through, so the bottom
// one can claim it too, and both hear the cancel.
TEST_F(EventsTest, NonClaimingOrNonSwallowingListenersPassTheTouchOn) {
  events().addListener(noting("bottom", true, true), child(0));
  events().addListener(noting("middle", true, false), child(1));
  events().addListener(noting("top", false, true), child(2));
  events().dispatchTouch(TouchPhase::Began, 1, {10, 10});
  events().dispatchTouch(TouchPhase::Cancelled, 1, {10, 10});
  EXPECT_THAT(heard, testing::ElementsAre("top:began", "middle:began", "bottom:began",
                                          "middle:cancelled", "bottom:cancelled"));
}

TEST_F(EventsTest, PriorityFollowsFixedOrderThenDrawingOrderWithGlobalOrderFirst) {
  Node* low = child(5);
  Node* high = child(-3);
  auto inner = Node::create();
  high->addChild(inner);
  high->setGlobalZOrder(20);  // raises its subtree above everything
  // The registrations are shuffled against the expected result, so the order heard cannot come
  // from the order of adding.
  events().addListener(noting("fixed+2", false, false), 2);
  events().addListener(noting("fixed-1", false, false), -1);
  events().addListener(noting("fixed-5", false, false), -5);
  events().addListener(noting("low", false, false), low);
  events().addListener(noting("inner", false, false), inner);
  events().addListener(noting("high", false, false), high);
  events().addListener(noting("layer", false, false), layer);
  events().addListener(noting("fixed+1", false, false), 1);
  events().dispatchTouch(TouchPhase::Began, 1, {0, 0});
  EXPECT_THAT(heard,
              testing::ElementsAre("fixed-5:began", "fixed-1:began", "inner:began", "high:began",
                                   "low:began", "layer:began", "fixed+1:began", "fixed+2:began"));
  heard.clear();
  // A child with a negative local order is drawn before its parent, so the layer is now asked
  // ahead of low. The node at z -3 still leads because its global order of 20 outranks local
  // order. No listener has to be registered again for the change to count.
  low->setLocalZOrder(-10);  // now drawn before the layer itself
  // Nobody claimed touch 1, so it does not block this one although it was never ended.
  events().dispatchTouch(TouchPhase::Began, 2, {0, 0});
  EXPECT_THAT(heard,
              testing::ElementsAre("fixed-5:began", "fixed-1:began", "inner:began", "high:began",
                                   "layer:began", "low:began", "fixed+1:began", "fixed+2:began"));
}

TEST_F(EventsTest, OnlyNodesOfTheRunningSceneHear) {
  auto offStage = Node::create();
  events().addListener(noting("off", true, true), offStage);
  auto otherScene = Scene::create();
  auto otherChild = Node::create();
  otherScene->addChild(otherChild);
  otherScene->onEnter();  // running, yet not the director's scene
  events().addListener(noting("other", true, true), otherChild);
  events().addListener(noting("on", false, false), layer);
  // The one listener that should hear does not claim, so a true result would mean that one of the
  // two claiming listeners off stage had been asked.
  EXPECT_FALSE(tap({1, 1}));
  EXPECT_THAT(heard, testing::ElementsAre("on:began"));
  // Balances the onEnter() made by hand above, so the scene is not destroyed while still running.
  otherScene->onExit();
}

TEST_F(EventsTest, RemovalTakesEffectAtOnceAdditionFromTheNextEvent) {
  auto victim = noting("victim", true, false);
  auto late = noting("late", true, false);
  auto remover = TouchListener::create();
  remover->onBegan = [&](Touch&) {
    heard.push_back("remover:began");
    // The remover sits at z 1 and is asked before the victim at z 0, so this removal happens while
    // the same touch is still on its way to the victim.
    events().removeListener(victim);
    events().removeListener(victim);  // twice: nothing more happens
    // The check keeps the second tap from registering late again, which would be refused with a
    // log line.
    if (!late->isRegistered()) events().addListener(late, -1);
    return false;
  };
  events().addListener(victim, child(0));
  events().addListener(remover, child(1));
  tap({5, 5});
  EXPECT_THAT(heard, testing::ElementsAre("remover:began"));
  heard.clear();
  tap({5, 5});
  // At priority -1 late is asked first. It claims without swallowing, so the remover is still
  // asked, but only late hears the end.
  EXPECT_THAT(heard, testing::ElementsAre("late:began", "remover:began", "late:ended"));
}

TEST_F(EventsTest, AClaimedTouchEndsSafelyWhenItsListenerIsRemovedMidTouch) {
  auto l = noting("l", true, true);
  events().addListener(l, child(0));
  events().dispatchTouch(TouchPhase::Began, 1, {1, 1});
  // The local reference keeps the listener itself alive, so its silence from here on comes from
  // the removal and not from its destruction.
  events().removeAllListeners();
  EXPECT_EQ(events().listenerCount(), 0u);
  events().dispatchTouch(TouchPhase::Moved, 1, {2, 2});
  events().dispatchTouch(TouchPhase::Ended, 1, {2, 2});
  EXPECT_THAT(heard, testing::ElementsAre("l:began"));
}

TEST_F(EventsTest, OneFingerAtATime) {
  events().addListener(noting("l", true, true), child(0));
  events().dispatchTouch(TouchPhase::Began, 1, {1, 1});
  // While finger 1 is held, finger 2 is turned away, and its move and end reach nobody. It has to
  // begin afresh after finger 1 has lifted.
  EXPECT_FALSE(events().dispatchTouch(TouchPhase::Began, 2, {3, 3}));
  events().dispatchTouch(TouchPhase::Moved, 2, {4, 4});
  events().dispatchTouch(TouchPhase::Ended, 2, {4, 4});
  events().dispatchTouch(TouchPhase::Ended, 1, {1, 1});
  EXPECT_TRUE(events().dispatchTouch(TouchPhase::Began, 2, {3, 3}));
  EXPECT_THAT(heard, testing::ElementsAre("l:began", "l:ended", "l:began"));
}

TEST_F(EventsTest, TouchCarriesLocationsInViewPoints) {
  auto l = TouchListener::create();
  std::vector<Touch> seen;
  // The comma expression stores a copy and then returns true; without that claim the move would
  // not arrive.
  l->onBegan = [&](Touch& t) { return seen.push_back(t), true; };
  l->onMoved = [&](Touch& t) { seen.push_back(t); };
  events().addListener(l, layer);
  events().dispatchTouch(TouchPhase::Began, 1, {10, 20});
  events().dispatchTouch(TouchPhase::Moved, 1, {30, 40});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].location, (Vec2{30, 40}));
  // After a single move the previous location is still the starting point, so both are {10, 20}.
  EXPECT_EQ(seen[1].previousLocation, (Vec2{10, 20}));
  EXPECT_EQ(seen[1].startLocation, (Vec2{10, 20}));
}

TEST_F(EventsTest, KeysAndAccelerationReachTheirListeners) {
  std::vector<KeyCode> released;
  auto keys = KeyboardListener::create();
  keys->onKeyReleased = [&](KeyCode k) { released.push_back(k); };
  events().addListener(keys, 3);
  // The second argument tells a release from a press. This press must not reach onKeyReleased, so
  // Back is expected only once.
  events().dispatchKey(KeyCode::Back, false);
  events().dispatchKey(KeyCode::Back, true);
  events().dispatchKey(KeyCode::Backspace, true);
  EXPECT_THAT(released, testing::ElementsAre(KeyCode::Back, KeyCode::Backspace));

  int tilts = 0;
  events().addListener(AccelerationListener::create([&](const Acceleration&) { ++tilts; }), layer);
  events().dispatchAcceleration({0.1, 0.2, 0.9, 1});
  EXPECT_EQ(tilts, 1);
}

TEST_F(EventsTest, BadRegistrationsAreRefusedWithOneLine) {
  auto l = noting("l", true, true);
  // Fixed priority 0 is refused, which leaves the listener unregistered and lets the next call
  // succeed. The attempt with 4 then fails because it is already registered, so the count ends at
  // 1.
  events().addListener(l, 0);
  EXPECT_EQ(logCount("reserved"), 1);
  events().addListener(l, layer);
  events().addListener(l, 4);
  EXPECT_EQ(logCount("already registered"), 1);
  events().addListener(nullptr, layer);
  EXPECT_EQ(logCount("a listener and a node are needed"), 1);
  EXPECT_EQ(events().listenerCount(), 1u);
}

TEST_F(EventsTest, ListenersOfADestroyedNodeGo) {
  {
    auto n = Node::create();
    layer->addChild(n);
    events().addListener(noting("n", true, true), n);
    // Off its parent, the node is held only by n, so the closing brace destroys it and its
    // listener has to go with it.
    n->removeFromParent(false);
  }
  EXPECT_EQ(events().listenerCount(), 0u);
  EXPECT_FALSE(tap({1, 1}));
}

}  // namespace

namespace {

TEST_F(EventsTest, AClaimStillCountsWhenTheListenerRemovesEverythingWhileClaiming) {
  auto leaving = TouchListener::create();
  leaving->onBegan = [this](Touch&) {
    // The removal happens before the claim is returned. The dispatch still reports the touch as
    // claimed, yet the end must not be delivered to the removed listener.
    events().removeAllListeners();  // a screen leaving on this very touch
    return true;
  };
  leaving->onEnded = [this](Touch&) { heard.push_back("ended after removal"); };
  events().addListener(leaving, child(0));
  EXPECT_TRUE(events().dispatchTouch(TouchPhase::Began, 1, {1, 1}));
  events().dispatchTouch(TouchPhase::Ended, 1, {1, 1});
  EXPECT_TRUE(heard.empty());
}

}  // namespace

namespace {

// A scene that is left stops listening; the scene built to follow it (not running yet) keeps
// what it registered, fixed-priority listeners owned by its nodes included.
TEST_F(EventsTest, LeavingASceneRemovesItsListenersOnlyAndOwnedOnesGoWithTheirOwner) {
  auto next = Scene::create();
  auto nextLayer = Layer::create();
  next->addChild(nextLayer);
  auto keysHeard = [this](const std::string& name) {
    auto l = KeyboardListener::create();
    l->onKeyReleased = [this, name](KeyCode) { heard.push_back(name); };
    return l;
  };
  events().addListener(noting("leaving", true, true), child(0));
  // The third argument names the node that owns the listener. Its turn still follows the fixed
  // number 3, but it goes when its owner goes.
  events().addListener(keysHeard("leaving keys"), 3, layer);
  events().addListener(noting("next", true, true), nextLayer.get());
  events().addListener(keysHeard("next keys"), 3, nextLayer.get());
  events().addListener(keysHeard("unowned keys"), 5);

  events().removeListenersInTree(director().runningScene());
  // The touch and key listeners of the old layer are gone; the two of the next layer and the
  // unowned one remain.
  EXPECT_EQ(events().listenerCount(), 3u);
  director().replaceScene(next, 0);
  stepFrames(2);
  tap({5, 5});
  events().dispatchKey(KeyCode::Back, true);
  EXPECT_THAT(heard, testing::ElementsAre("next:began", "next:ended", "next keys", "unowned keys"));

  nextLayer->removeFromParent();
  // The scene's reference went with the line above and this drops the last one, so the layer is
  // destroyed here. Its touch listener and owned key listener go too, leaving the unowned one.
  nextLayer = nullptr;
  EXPECT_EQ(events().listenerCount(), 1u) << "the owned key listener went with its layer";
}

}  // namespace
