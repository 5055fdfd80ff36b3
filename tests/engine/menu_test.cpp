/*
 * Drives a one-button menu with synthetic touches and counts the presses. The fixture puts an 80
 * by 40 button centred on (700, 70) in a menu on the shown layer, and its callback raises the
 * shared counter. The tests send touch phases or taps to the dispatcher, then read the button's
 * selection, the claim and the counter.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.hpp"

using namespace eng;
using testing_support::EngineTest;

namespace {

class MenuTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    layer = showLayer();
    item = MenuItem::create("missing-on.png", "missing-off.png", [this](MenuItem*) { ++presses; });
    item->setContentSize({80, 40});  // no pictures here: give the button a size of its own
    item->setPosition(700, 70);
    menu = Menu::create({item});
    menu->setPosition(0, 0);
    layer->addChild(menu, 2);
  }
  Layer* layer = nullptr;
  Ref<MenuItem> item;
  Ref<Menu> menu;
  int presses = 0;
};

TEST_F(MenuTest, TapOnItemActivatesItOnRelease) {
  events().dispatchTouch(TouchPhase::Began, 1, {700, 70});
  EXPECT_TRUE(item->isSelected());
  EXPECT_EQ(presses, 0);
  // Five points off the centre still lies within the button, which spans 660 to 740 by 50 to 90.
  events().dispatchTouch(TouchPhase::Ended, 1, {705, 72});
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ReleaseOutsideOrCancelDoesNothing) {
  events().dispatchTouch(TouchPhase::Began, 1, {700, 70});
  events().dispatchTouch(TouchPhase::Moved, 1, {500, 300});
  EXPECT_FALSE(item->isSelected());
  events().dispatchTouch(TouchPhase::Ended, 1, {500, 300});
  events().dispatchTouch(TouchPhase::Began, 1, {700, 70});
  events().dispatchTouch(TouchPhase::Cancelled, 1, {700, 70});
  EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, ClaimsOnlyOnAnEnabledItemOfAVisibleEnabledMenu) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    bool claims;
  };
  const Case cases[] = {
      {"plain", [] {}, true},
      {"item disabled", [this] { item->setEnabled(false); }, false},
      {"item hidden", [this] { item->setVisible(false); }, false},
      {"menu disabled", [this] { menu->setEnabled(false); }, false},
      {"ancestor hidden", [this] { layer->setVisible(false); }, false},
      {"menu squashed with its layer",
       [this] {
         // With the anchor in the corner, halving the height brings the button's 50 to 90 down to
         // 25 to 45, so a tap at 70 misses it.
         layer->setAnchorPoint({0, 0});
         layer->setScaleY(0.5f);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous row's change. The squash is the last row because the tap after the loop
    // needs the layer still squashed.
    item->setEnabled(true);
    item->setVisible(true);
    menu->setEnabled(true);
    layer->setVisible(true);
    layer->setScaleY(1);
    c.setup();
    EXPECT_EQ(tap({700, 70}), c.claims);
  }
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(tap({700, 35})) << "the squashed button is hit where it is drawn";
}

TEST_F(MenuTest, ChangingPicturesKeepsTheItemUsable) {
  item->setNormalPicture("other.png");
  item->setSelectedPicture("other.png");
  item->setContentSize({80, 40});
  EXPECT_TRUE(tap({700, 70}));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(item->normalSprite()->picture(), "other.png");
}

}  // namespace
