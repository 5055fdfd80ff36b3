/*
 * Exercises the node tree: coordinate conversion, opacity, drawing order, lookup, edits to the
 * tree and the lifetime of actions and listeners. Tests build small trees from plain nodes and,
 * where world space, frames or the lifecycle matter, hang them under a layer put on stage by the
 * fixture. Points have y up on a 960 by 640 stage, while window pixels have y down, and the view
 * converts between the two. Refused edits are checked twice, by the unchanged state and by the
 * count of log lines.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

// The position is where the anchor lands in the parent, so with the default centre anchor a box at
// (480, 600) of size 100 by 50 covers x 430 to 530 and y 575 to 625.
Ref<Node> box(const char* name, Vec2 pos, Size size, Vec2 anchor = {0.5f, 0.5f}) {
  auto n = Node::create();
  n->setName(name);
  n->setPosition(pos);
  n->setContentSize(size);
  n->setAnchorPoint(anchor);
  return n;
}

// Allows 1e-3 per axis for float rounding in the matrix products. Both axes are reported even if
// the first is off.
void expectNear(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
  EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
}

// Records the order of the real draw traversal, so the root's own name shows which children come
// before it and which after.
std::vector<std::string> drawOrderNames(Node& root) {
  std::vector<std::string> names;
  root.visitInDrawOrder([&](Node& n) { names.push_back(n.name()); });
  return names;
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, SquashedLayerMapsTouchOnDrawnChildBackOntoIt) {
  engine().view().setFrameSize({1280, 720});
  Layer* layer = showLayer();
  layer->setAnchorPoint({0, 0});
  layer->setScaleY(0.875f);
  auto button = box("button", {480, 600}, {100, 50});
  layer->addChild(button);

  // Where the button is drawn, in window pixels (y down).
  const Vec2 drawnCentre = engine().view().pointsToPixels(button->convertToWorldSpace({50, 25}));
  // The layer squashes y from 600 to 600 * 0.875 = 525. The window is 1280 / 960 = 4/3 pixels per
  // point wide and 720 / 640 = 1.125 high, so x is 480 * 4/3 = 640 and y is measured down from
  // 720.
  expectNear(drawnCentre, {640, 720 - 525 * 1.125f});

  const Vec2 touch = engine().view().pixelsToPoints(drawnCentre);
  // boundingBox() is in the coordinates of the button's parent, so the touch is converted into the
  // layer's space, not the button's.
  EXPECT_TRUE(button->boundingBox().containsPoint(layer->convertToNodeSpace(touch)));
  // The unsquashed position is no longer on the button.
  EXPECT_FALSE(button->boundingBox().containsPoint(layer->convertToNodeSpace({480, 600})));
}

TEST_F(NodeTest, TransformsPlaceCornersWhereTheyBelong) {
  struct Case {
    const char* what;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    bool layerLike;
    Vec2 corner;    // local point
    Vec2 expected;  // in the parent
  };
  // Worked for "scaled around anchor": the anchor is local (50, 20), the corner lies (-50, -20)
  // from it, scaling by 2 and 3 gives (-100, -60), and adding the position (100, 100) gives (0,
  // 40). In a layer-like row the position places the unscaled corner instead, so the anchor sits
  // at (150, 120) and halving y moves the corner up to 110.
  const Case cases[] = {
      {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, false, {0, 0}, {50, 80}},
      {"scaled around anchor", {0.5f, 0.5f}, 2, 3, 0, false, {0, 0}, {0, 40}},
      {"bottom-left anchor", {0, 0}, 2, 1, 0, false, {100, 40}, {300, 140}},
      {"90 degrees clockwise", {0, 0}, 1, 1, 90, false, {100, 0}, {100, 0}},
      {"90 clockwise, top edge", {0, 0}, 1, 1, 90, false, {0, 40}, {140, 100}},
      {"layer puts its corner at position", {0.5f, 0.5f}, 1, 1, 0, true, {0, 0}, {100, 100}},
      {"layer scales about its anchor", {0.5f, 0.5f}, 1, 0.5f, 0, true, {0, 0}, {100, 110}},
      {"layer with corner anchor squashes down", {0, 0}, 1, 0.5f, 0, true, {0, 40}, {100, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = box("n", {100, 100}, {100, 40}, c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setIgnoreAnchorForPosition(c.layerLike);
    expectNear(n->nodeToParentTransform().apply(c.corner), c.expected);
    // The node has no parent, so its parent space is also world space and the expected point can
    // be fed straight back.
    expectNear(n->convertToNodeSpace(c.expected), c.corner);
  }
}

TEST_F(NodeTest, BoundingBoxOfRotatedNodeIsAxisAligned) {
  auto n = box("n", {0, 0}, {100, 40}, {0.5f, 0.5f});
  n->setRotation(90);
  const Rect b = n->boundingBox();
  EXPECT_NEAR(b.size.width, 40, 1e-3);
  EXPECT_NEAR(b.size.height, 100, 1e-3);
  expectNear(b.center(), {0, 0});
}

// Unequal scales between rotations skew the chain, so the way back needs the inverse of the
// combined matrix; undoing one angle and one scale would not do.
TEST_F(NodeTest, WorldConversionsInvertEachOtherThroughChains) {
  Layer* layer = showLayer();
  layer->setAnchorPoint({0, 0});
  layer->setScaleY(0.8f);
  auto parent = box("p", {300, 200}, {200, 200});
  parent->setRotation(30);
  parent->setScale(1.5f, 0.7f);
  layer->addChild(parent);
  auto child = box("c", {20, 30}, {10, 10});
  child->setRotation(-45);
  parent->addChild(child);
  for (Vec2 p : {Vec2{0, 0}, Vec2{5, 7}, Vec2{-30, 12}}) {
    expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
  }
}

// A node scaled to nothing (in one axis or both) has no inverse: a conversion through it gives
// the point back unchanged, as the identity would, never NaN and never a point far away.
TEST_F(NodeTest, ZeroScaleConvertsWithoutNaN) {
  auto n = box("n", {10, 10}, {10, 10});
  for (Vec2 scale : {Vec2{0, 0}, Vec2{0, 2}, Vec2{3, 0}}) {
    SCOPED_TRACE(testing::Message() << scale.x << " x " << scale.y);
    n->setScale(scale.x, scale.y);
    // One zero axis is enough to give up the inverse for both: with scale (0, 2) the y value is
    // not converted either.
    expectNear(n->convertToNodeSpace({3, 4}), {3, 4});
    expectNear(n->convertToNodeSpace({-250, 700}), {-250, 700});
  }
  n->setScale(2, 2);  // and back to a scale that has one: the real inverse again
  // The position is where the anchor sits, and the anchor of this 10 by 10 node is local (5, 5).
  expectNear(n->convertToNodeSpace({10, 10}), {5, 5});
}

TEST_F(NodeTest, OpacityCascadesAlongTheChain) {
  auto a = Node::create(), b = Node::create(), c = Node::create();
  a->addChild(b);
  b->addChild(c);
  a->setOpacity(128);
  b->setOpacity(128);
  c->setOpacity(255);
  // 128 * 128 / 255 is about 64.25, shown as 64; c's own 255 changes nothing.
  EXPECT_EQ(c->displayedOpacity(), 64);
  b->setOpacity(0);
  EXPECT_EQ(c->displayedOpacity(), 0);
}

TEST_F(NodeTest, ChildrenSortByLocalOrderThenInsertionNegativeBeforeParent) {
  auto root = box("root", {}, {});
  root->addChild(box("a", {}, {}), 1);
  root->addChild(box("b", {}, {}), -1);
  root->addChild(box("c", {}, {}), 0);
  root->addChild(box("d", {}, {}), 1);
  root->addChild(box("e", {}, {}), -1);
  EXPECT_THAT(drawOrderNames(*root), testing::ElementsAre("b", "e", "root", "c", "a", "d"));
  // The value is the one a already has, so even an unchanged order moves the node behind its
  // equals.
  root->getChildByName("a")->setLocalZOrder(1);  // re-sorting puts it after its equals
  EXPECT_THAT(drawOrderNames(*root), testing::ElementsAre("b", "e", "root", "c", "d", "a"));
}

TEST_F(NodeTest, LookupByNamePathAndDrawOrder) {
  auto root = box("root", {}, {});
  auto skeleton = box("skeleton", {}, {});
  auto arm = box("arm", {}, {});
  auto hand = box("hand", {}, {});
  root->addChild(skeleton, 0);
  skeleton->addChild(arm);
  arm->addChild(hand);
  auto decoy = box("hand", {}, {});
  root->addChild(decoy, 5);
  EXPECT_EQ(root->getChildByPath("skeleton/arm/hand"), hand.get());
  EXPECT_EQ(root->getChildByPath("skeleton/leg"), nullptr);
  // The search goes down through skeleton, at order 0, before it reaches the decoy at order 5.
  // getChildByName looks at direct children alone, so the same name gives the decoy there.
  EXPECT_EQ(root->findDescendant("hand"), hand.get());  // depth-first in drawing order
  EXPECT_EQ(root->getChildByName("hand"), decoy.get());
}

TEST_F(NodeTest, BadTreeEditsAreRefusedWithOneLine) {
  auto a = box("a", {}, {}), b = box("b", {}, {}), c = box("c", {}, {});
  a->addChild(c);
  b->addChild(c);  // a second parent
  EXPECT_EQ(c->parent(), a.get());
  EXPECT_EQ(b->children().size(), 0u);
  c->addChild(a);  // a cycle
  EXPECT_EQ(a->parent(), nullptr);
  a->addChild(nullptr);
  EXPECT_EQ(logCount("already has a parent"), 1);
  EXPECT_EQ(logCount("own descendant"), 1);
  EXPECT_EQ(logCount("no node given"), 1);
}

TEST_F(NodeTest, LifecycleEntersDepthFirstAndCleanupStopsActionsAndListeners) {
  std::vector<std::string> calls;
  // Each override writes its line before handing on to Node, so a parent's line precedes whatever
  // Node then does for the children. The calls pointer has no initial value and must be set before
  // the node enters the stage, as make does.
  struct Probe : Node {
    std::vector<std::string>* calls;
    void onEnter() override {
      calls->push_back(name() + ".enter");
      Node::onEnter();
    }
    void onExit() override {
      calls->push_back(name() + ".exit");
      Node::onExit();
    }
  };
  auto make = [&](const char* name) {
    auto p = Ref<Probe>(new Probe);
    p->setName(name);
    p->calls = &calls;
    return p;
  };
  Layer* layer = showLayer();
  auto parent = make("parent");
  parent->addChild(make("child"));
  layer->addChild(parent);
  // Adding the child to a parent still off stage recorded nothing; both enter when the parent
  // joins the layer.
  EXPECT_THAT(calls, testing::ElementsAre("parent.enter", "child.enter"));

  int fired = 0;
  Node* child = parent->getChildByName("child");
  child->runAction(Sequence::create({Wait::create(0.1), Call::create([&] { ++fired; })}));
  auto listener = TouchListener::create();
  listener->onBegan = [](Touch&) { return true; };
  events().addListener(listener, child);

  calls.clear();
  // The local parent reference keeps both nodes alive past this call, so it is the removal that
  // stops the action and unregisters the listener, not destruction.
  layer->removeChild(parent);
  EXPECT_THAT(calls, testing::ElementsAre("parent.exit", "child.exit"));
  EXPECT_FALSE(listener->isRegistered());
  stepFrames(10);
  EXPECT_EQ(fired, 0);
}

// The opposite case to removal with cleanup: a running action must not keep its node alive, or the
// node would outlast the inner block and the call would fire.
TEST_F(NodeTest, ActionsOfANodeDestroyedMidSequenceNeverFire) {
  Layer* layer = showLayer();
  int fired = 0;
  {
    auto n = Node::create();
    layer->addChild(n);
    n->runAction(Sequence::create({Wait::create(0.5), Call::create([&] { ++fired; })}));
    n->removeFromParent(false);  // no cleanup, but the last reference goes now
  }
  stepFrames(30);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(engine().actions().numberOfRunningActions(), 0u);
}

TEST_F(NodeTest, ViewConvertsPixelsAndPointsBothWays) {
  engine().view().setFrameSize({1280, 720});
  EXPECT_FLOAT_EQ(engine().view().scaleX(), 1280.f / 960.f);
  EXPECT_FLOAT_EQ(engine().view().scaleY(), 1.125f);
  expectNear(engine().view().pixelsToPoints({0, 720}), {0, 0});
  expectNear(engine().view().pixelsToPoints({1280, 0}), {960, 640});
  expectNear(engine().view().pointsToPixels({480, 320}), {640, 360});
  // A width of zero is refused with a log line, and the previous frame size stays in force.
  engine().view().setFrameSize({0, 100});
  EXPECT_EQ(logCount("not positive"), 1);
  EXPECT_EQ(engine().view().frameSize(), (Size{1280, 720}));
}

}  // namespace
