/*
 * Checks how nodes are found by a path of names, how a node's centre becomes a point on the
 * screen, and how a screen gets its name. The trees are built by hand without an engine, and each
 * lookup starts from the scene. Scripts that tap a named node depend on the first two together.
 */
#include "host/desktop/node_locator.hpp"

#include <gtest/gtest.h>

#include "engine/scene/layer.hpp"

using desktop::findNode;
using desktop::screenCentre;

namespace {

eng::Ref<eng::Node> named(const char* name, eng::Vec2 position, eng::Size size) {
  auto n = eng::Node::create();
  n->setName(name);
  n->setPosition(position);
  n->setContentSize(size);
  return n;
}

// Gives the last test a class of its own whose name can be looked for.
class SquashedPanel : public eng::Layer {};

TEST(NodeLocator, StepsThroughNamedDescendantsInDrawingOrder) {
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();
  scene->addChild(layer);
  auto late = named("button", {0, 0}, {10, 10});
  auto early = named("button", {0, 0}, {10, 10});
  auto menu = named("menu", {0, 0}, {10, 10});
  auto inMenu = named("button", {0, 0}, {10, 10});
  auto deep = named("holder", {0, 0}, {10, 10});
  auto deepButton = named("button", {0, 0}, {10, 10});
  layer->addChild(late, 5);
  layer->addChild(menu, 1);
  layer->addChild(early, -1);  // drawn before its parent, so found first
  menu->addChild(deep);
  deep->addChild(deepButton);
  menu->addChild(inMenu, 3);

  EXPECT_EQ(findNode(*scene, {"button"}), early.get());
  // Under "menu", "holder" has order 0 and the direct button has order 3. The search goes all the
  // way down "holder" first, so the deeper button wins.
  EXPECT_EQ(findNode(*scene, {"menu", "button"}), deepButton.get()) << "any depth, drawing order";
  EXPECT_EQ(findNode(*scene, {"menu", "holder", "button"}), deepButton.get());
  EXPECT_EQ(findNode(*scene, {"holder", "button"}), deepButton.get());
  EXPECT_EQ(findNode(*scene, {"menu", "menu"}), nullptr) << "a node is not its own descendant";
  EXPECT_EQ(findNode(*scene, {"button", "button"}), nullptr);
  EXPECT_EQ(findNode(*scene, {"nothing"}), nullptr);
}

TEST(NodeLocator, TheCentreIsOnScreenThroughEveryTransform) {
  auto scene = eng::Scene::create();
  auto layer = eng::Layer::create();  // 960 x 640 with no engine running
  layer->setAnchorPoint({0, 0});
  layer->setScaleY(0.875f);
  scene->addChild(layer);
  auto panel = named("panel", {100, 400}, {200, 100});
  panel->setAnchorPoint({0.5f, 0.5f});
  panel->setScale(2.f);
  layer->addChild(panel);
  auto dot = named("dot", {0, 0}, {0, 0});
  panel->addChild(dot);

  const eng::Vec2 centre = screenCentre(*panel);
  EXPECT_FLOAT_EQ(centre.x, 100.f);
  // The panel is anchored in its middle, so its centre is its position, and only the layer's
  // squash applies: 400 × 0.875 = 350.
  EXPECT_FLOAT_EQ(centre.y, 400.f * 0.875f);
  const eng::Vec2 corner = screenCentre(*dot);  // the panel's bottom-left corner
  // Doubled, the panel is 400 × 200, so its corner lies 200 left of and 100 below the centre: x =
  // -100, and y = 300 × 0.875 = 262.5.
  EXPECT_FLOAT_EQ(corner.x, 100.f - 200.f);
  EXPECT_FLOAT_EQ(corner.y, (400.f - 100.f) * 0.875f);
}

TEST(NodeLocator, NamesTheScreenByItsClass) {
  auto scene = eng::Scene::create();
  EXPECT_EQ(desktop::screenName(*scene), "eng::Scene") << "a scene without a screen";
  // Two layers stand in the scene, and the one added first gives the name.
  scene->addChild(eng::Ref<SquashedPanel>(new SquashedPanel));
  scene->addChild(eng::Layer::create());
  EXPECT_EQ(desktop::screenName(*scene), "(anonymous namespace)::SquashedPanel");
}

}  // namespace
