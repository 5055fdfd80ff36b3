// Which touches a recording names (@name, @a/b) and which it leaves as x,y: a name only where
// the node's centre is the same touch to the game as the finger's point.
#include "host/desktop/touch_naming.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/scene/layer.hpp"
#include "engine/scene/sprite.hpp"
#include "host/desktop/node_locator.hpp"

namespace {

using Path = std::optional<std::vector<std::string>>;

// A picture without an engine: a placeholder of the size given.
eng::Ref<eng::Sprite> picture(const char* name, eng::Vec2 at, eng::Size size) {
  auto s = eng::Sprite::create("none.png");
  s->setName(name);
  s->setContentSize(size);
  s->setPosition(at);
  return s;
}

class TouchNamingTest : public testing::Test {
 protected:
  void SetUp() override {
    scene = eng::Scene::create();
    auto layer = eng::Layer::create();  // unnamed, the whole screen
    scene->addChild(layer);
    auto play = picture("play", {480, 262}, {196, 204});
    play->addChild(picture("arrow", {98, 102}, {60, 60}));  // in the middle of the button
    layer->addChild(play);
    layer->addChild(picture("coin", {100, 100}, {50, 50}));
    auto panel = eng::Node::create();
    panel->setName("panel");
    panel->setPosition(600, 100);
    panel->setContentSize({200, 100});
    panel->addChild(picture("coin", {50, 50}, {40, 40}));  // the second "coin"
    layer->addChild(panel);
    // A key in its box: the box's lid, drawn over the key's right end, reaches past it.
    layer->addChild(picture("key", {300, 500}, {100, 40}));
    layer->addChild(picture("lid", {360, 500}, {60, 60}));
    auto ghost = picture("ghost", {800, 500}, {100, 100});
    ghost->setVisible(false);
    layer->addChild(ghost);
    auto faded = picture("faded", {800, 300}, {100, 100});
    faded->setOpacity(0);
    layer->addChild(faded);
    layer->addChild(picture("two words", {100, 500}, {60, 60}));
    auto dial = picture("dial", {480, 560}, {100, 20});
    dial->setRotation(45);
    layer->addChild(dial);
  }
  eng::Ref<eng::Scene> scene;
};

TEST_F(TouchNamingTest, NamesOnlyWhereTheCentreIsTheSameTouch) {
  using V = std::vector<std::string>;
  const struct {
    eng::Vec2 point;
    Path path;
    const char* why;
  } cases[] = {
      {{100, 100}, V{"coin"}, "the first coin, at its centre"},
      {{110, 92}, V{"coin"}, "off its centre, inside the same boxes"},
      {{650, 150}, V{"panel", "coin"}, "the second coin: its parent's name tells it apart"},
      {{485, 258}, V{"arrow"}, "the arrow on the button: the topmost picture"},
      {{400, 200}, std::nullopt, "the button outside its arrow: the centre is on the arrow"},
      {{270, 500}, V{"key"}, "the key where the lid is not"},
      {{340, 500}, std::nullopt, "key and lid: neither centre is inside both"},
      {{375, 500}, V{"lid"}, "the lid past the key's end"},
      {{800, 500}, std::nullopt, "a hidden picture"},
      {{800, 300}, std::nullopt, "a picture faded out to nothing"},
      {{100, 500}, std::nullopt, "a name a script cannot write"},
      {{480, 560}, V{"dial"}, "the turned picture, at its centre"},
      {{520, 560}, std::nullopt, "inside the turned picture's upright bounds, outside itself"},
      {{900, 600}, std::nullopt, "nothing named there"},
  };
  for (const auto& c : cases) {
    const Path path = desktop::touchedNodePath(*scene, c.point);
    EXPECT_EQ(path, c.path) << c.why;
    if (path) {
      EXPECT_NE(desktop::findNode(*scene, *path), nullptr) << c.why;
    }
  }
}

TEST_F(TouchNamingTest, TheNameLeadsTheLookupToTheNodeUnderTheFinger) {
  for (const eng::Vec2 p : {eng::Vec2{100, 100}, eng::Vec2{650, 150}, eng::Vec2{485, 258}}) {
    const Path path = desktop::touchedNodePath(*scene, p);
    ASSERT_TRUE(path);
    eng::Node* node = desktop::findNode(*scene, *path);
    ASSERT_NE(node, nullptr);
    const eng::Vec2 local = node->convertToNodeSpace(p);
    EXPECT_TRUE(local.x >= 0 && local.y >= 0 && local.x <= node->contentSize().width &&
                local.y <= node->contentSize().height)
        << path->back() << " holds the touch";
  }
}

}  // namespace
