/*
 * Runs the level as a chain of items, each either tapped or dragged onto a target. The touch
 * handlers take an item's behaviour from one constant table and its state from items_. A tap or a
 * drop clears the item's ready flag and runs the actions from stepAfter on its node; these play
 * the animations and cues, then make the next item ready. The opening sequence readies the tomato,
 * and the second slice ends the level.
 */
#include "levels/GamePlaySceneBaking.hpp"

#include <optional>

#include "core/SceneLoading.hpp"

namespace {

using Item = GamePlaySceneBaking::Item;

const JobScene::Layout kLayout{
    .level = 3,
    .home = {608.87f, 567.22f},
    .next = {700.86f, 567.22f},
    .sound = {788.86f, 567.22f},
    .handAtStart = {730, 180},
};

constexpr int kKeep = -1;  // a drawing order or pose the step leaves as it is

// Every item of the chain; drag items carry what their drag needs.
struct ItemData {
  const char* name;
  bool drag;
  const char* target;  // drag items: the drop target's node
  int holdFrame;       // the main timeline's pose while held
  int zHeld, zReleased;
  std::optional<eng::Vec2> hand;  // where the tutorial hand shows while held; none: where it is
  eng::Vec2 home;
  const char* blink;  // the idle cue a release restores, a main-timeline loop; null: a pulse
};

// The rows must stand in the order of Item, which indexes both this table and items_. A node can
// serve twice: "Piz" is the target of the tomato and the onion before it is dragged itself, and
// "off" is the target of "Piz" before it is tapped.
constexpr ItemData kItemData[GamePlaySceneBaking::kItems] = {
    {"tomato", true, "Piz", 65, 3, 1, eng::Vec2{445, 120}, {352.04f, 141.75f}, "tomatoBlink"},
    {"onion", true, "Piz", 205, 3, 1, std::nullopt, {267.44f, 99.53f}, "onionBlink"},
    {"door", false, nullptr, kKeep, kKeep, kKeep, std::nullopt, {}, nullptr},
    {"Piz", true, "off", kKeep, 2, kKeep, std::nullopt, {455.71f, 62.98f}, nullptr},
    {"on", false, nullptr, kKeep, kKeep, kKeep, std::nullopt, {}, nullptr},
    {"off", false, nullptr, kKeep, kKeep, kKeep, std::nullopt, {}, nullptr},
    {"pizza", true, "bowlFront1", 870, 2, 1, eng::Vec2{400, 100}, {85.68f, 76.77f}, "pizzaBlink"},
    {"jug", false, nullptr, kKeep, kKeep, kKeep, std::nullopt, {}, nullptr},
    {"glass1", false, nullptr, kKeep, kKeep, kKeep, std::nullopt, {}, nullptr},
    {"glass2", true, "dummyGlass", 1210, kKeep, kKeep, eng::Vec2{560, 220}, {99.21f, 194}, "glass2Blink"},
    {"eatPizza", true, "dummyBoy", 1345, kKeep, kKeep, eng::Vec2{277, 404.8f}, {501.94f, 76.03f}, "pizza1"},
    {"eatPizza1", true, "dummyGirl", 1520, kKeep, kKeep, eng::Vec2{735.91f, 400}, {502.94f, 72.72f}, "pizza2"},
};

}  // namespace

GamePlaySceneBaking::GamePlaySceneBaking() : JobScene(kLayout) {}

void GamePlaySceneBaking::buildLevel() {
  if (eng::Node* bg = node("bg")) {
    background_ = SceneLoading::runStill(bg, "level2Bg.csb");
    // The guests are looked up under the background, and the steps that animate them test for
    // null, so a guest without a timeline is passed over.
    if (eng::Node* girl = node(bg, "level2Girl")) girl_ = SceneLoading::runStill(girl, "Level2_Girl.csb");
    if (eng::Node* boy = node(bg, "level2Boy")) boy_ = SceneLoading::runStill(boy, "Level2_Boy.csb");
  }
  // Every item and target is looked up here, those the later steps use included, so that a
  // scene file without one keeps the level from opening rather than failing halfway.
  for (int i = 0; i < kItems; ++i) items_[i].node = node(kItemData[i].name);
  for (int i = 0; i < 2; ++i) bowlFronts_[i] = node("bowlFront" + std::to_string(i + 1));
  for (int i = 0; i < kItems; ++i)
    if (const char* target = kItemData[i].target) items_[i].target = node(target);
  // Among siblings, the bowl fronts at 2 lie between the tomato's two heights: held at 3 it draws
  // over them, and sent home it goes back to 1, behind them.
  if (items_[Door].node) items_[Door].node->setLocalZOrder(3);
  for (eng::Node* front : bowlFronts_)
    if (front) front->setLocalZOrder(2);
}

eng::Ref<eng::Action> GamePlaySceneBaking::openingSequence() {
  // The blink starts at 2.0 s, but the tomato can be picked up only from 2.4 s.
  return steps({wait(2.0), call([this] {
                  mainLoop("tomatoBlink");
                  playEffect("sounds/at plane cleanup.mp3", false);
                }),
                wait(0.4), call([this] { items_[Tomato].ready = true; })});
}

void GamePlaySceneBaking::ready(Item item) { items_[item].ready = true; }

// ---- touches ----------------------------------------------------------------------------------

void GamePlaySceneBaking::touchStarted(eng::Vec2 p, const eng::Touch&) {
  // Every item in order, none ending the others' tests.
  for (int i = 0; i < kItems; ++i) {
    ItemState& item = items_[i];
    if (!item.ready || !contains(item.node, p)) continue;
    playEffect("sounds/selection.mp3", false);
    if (kItemData[i].drag)
      pickUp(static_cast<Item>(i));
    else
      tapped(static_cast<Item>(i));
  }
}

// The ready flag stays set while an item is held, so one let go short of its target can be picked
// up again, even on its way home. The drop in touchMoved clears it.
void GamePlaySceneBaking::pickUp(Item which) {
  const ItemData& data = kItemData[which];
  ItemState& item = items_[which];
  if (which == Base) item.node->stopAllActions();  // its pulse
  cancelRelease(item.node);                          // on its way home: it stays under the finger
  item.dragging = true;
  if (data.holdFrame != kKeep) mainHold(data.holdFrame);
  if (data.zHeld != kKeep) item.node->setLocalZOrder(data.zHeld);
  if (data.hand)
    showHand(*data.hand);
  else
    tutorialHand()->setVisible(true);
}

void GamePlaySceneBaking::tapped(Item which) {
  ItemState& item = items_[which];
  // Cleared at once, so that a second tap during the step's waits does not start the step again.
  item.ready = false;
  hideHand();
  // This has to come before runAction, or it would stop the step just started as well.
  if (which == On || which == Off || which == Glass1) item.node->stopAllActions();  // their pulse
  // The rest of the chain now hangs on this node: stopping its actions before the step is through
  // would leave the next item never ready.
  item.node->runAction(stepAfter(which));
}

void GamePlaySceneBaking::touchMoved(eng::Vec2 p, const eng::Touch&) {
  for (int i = 0; i < kItems; ++i) {
    ItemState& item = items_[i];
    if (!item.dragging) continue;
    item.node->setPosition(p);
    // Tested at every move, so the drop counts as soon as the item overlaps its target, with the
    // finger still down.
    if (!overlaps(item.node, item.target)) continue;
    hideHand();
    // With dragging cleared, lifting the finger later does not send the item home, and further
    // moves no longer carry it along.
    item.ready = item.dragging = false;
    item.node->runAction(stepAfter(static_cast<Item>(i)));
  }
}

void GamePlaySceneBaking::touchEnded() {
  for (int i = 0; i < kItems; ++i)
    if (items_[i].dragging) sendHome(static_cast<Item>(i));
}

void GamePlaySceneBaking::sendHome(Item which) {
  const ItemData& data = kItemData[which];
  ItemState& item = items_[which];
  hideHand();
  item.dragging = false;
  // Only a release lowers the item; a drop leaves it at its held height. "Piz" has no released
  // height, so it stays at 2 once it has been held.
  if (data.zReleased != kKeep) item.node->setLocalZOrder(data.zReleased);
  eng::Node* node = item.node;
  auto restore = data.blink ? call([this, blink = data.blink] { mainLoop(blink); })
                            : call([this, node] { pulse(node); });
  // The blink or pulse comes back 0.6 s after the release (0.4 moving, 0.2 waiting). It goes
  // through runRelease so that pickUp can cancel it when the item is caught again first.
  runRelease(node, steps({moveTo(0.4, data.home), wait(0.2), restore}));
}

// ---- the step chain ---------------------------------------------------------------------------

eng::Ref<eng::Action> GamePlaySceneBaking::landed(const char* animation) {
  // Common start of the steps after most drops, 2.2 s in all: animation and sound at 0.3, the cue
  // at 1.7, the expression cue at 2.2. What a step appends begins after that.
  return steps({wait(0.3), call([this, animation] {
                  mainPlay(animation);
                  playEffect("sounds/flower-join.mp3", false);
                }),
                wait(1.4), call([this] { cue(); }), wait(0.5), call([this] { expressionCue(); })});
}

// Builds the actions that follow an item's tap or drop. The next item is made ready in the last
// call, after the waits that give the animations their time, so the items can't be played out of
// order.
eng::Ref<eng::Action> GamePlaySceneBaking::stepAfter(Item item) {
  switch (item) {
    case Tomato:
      return steps({landed("tomatoMove"), call([this] {
                      mainLoop("onionBlink");
                      ready(Onion);
                    })});
    case Onion:
      return steps({landed("onionMove"), call([this] {
                      // Down from 2 to 1, so that "Piz", the next item dragged and held at 2,
                      // draws over the bowl fronts.
                      for (eng::Node* front : bowlFronts_) front->setLocalZOrder(1);
                      mainLoop("");  // whatever the scene file plays under no name
                      showHand({130, 150});
                      ready(Door);
                    })});
    case Door:
      return steps({wait(0.3), call([this] { mainPlay("doorOpen"); }), wait(1.0), call([this] {
                      // This item has no blink in the table, so it pulses instead: pickUp stops
                      // the pulse and sendHome starts it again.
                      pulse(items_[Base].node);
                      ready(Base);
                    })});
    case Base:
      return steps({landed("pizzaMove"), call([this] { mainPlay("doorClose"); }), wait(0.5), call([this] {
                      pulse(items_[On].node);
                      showHand({207.04f, 184});
                      ready(On);
                    })});
    case On:
      // The next switch can be tapped 9.3 s after this one: 0.3 before the animation, 8.0 for the
      // baking and 1.0 after the cues.
      return steps({wait(0.3), call([this] { mainPlay("bakePizza"); }), wait(8.0), call([this] {
                      cue();
                      expressionCue();
                    }),
                    wait(1.0), call([this] {
                      pulse(items_[Off].node);
                      showHand({207.04f, 153.55f});
                      ready(Off);
                    })});
    case Off:
      return steps({wait(0.3), call([this] { mainPlay("doorOpen1"); }), wait(1.0), call([this] {
                      cue();
                      expressionCue();
                    }),
                    wait(0.2), call([this] {
                      mainLoop("pizzaBlink");
                      ready(Pizza);
                    })});
    case Pizza:
      return steps({landed("pizzaMove1"), call([this] { mainPlay("doorClose1"); }), wait(0.5), call([this] {
                      showHand({915, 320});
                      ready(Jug);
                    })});
    case Jug:
      return steps({wait(0.3), call([this] { mainLoop("jug"); }), wait(8.0), call([this] {
                      cue();
                      // The jug's animation was started as a loop and has no end of its own;
                      // holding a frame ends it after its 8 s.
                      mainHold(1095);
                      expressionCue();
                    }),
                    wait(1.5), call([this] {
                      if (background_) background_->play("skeletonIn", false);
                      for (eng::Timeline* guest : {boy_.get(), girl_.get()})
                        if (guest) guest->play("Breathing", true);
                    }),
                    wait(1.0), call([this] {
                      pulse(items_[Glass1].node);
                      ready(Glass1);
                    })});
    case Glass1:
      return steps({wait(0.3), call([this] { mainPlay("glass1"); }), wait(1.0), call([this] {
                      mainPlay("glass2Blink");
                      ready(Glass2);
                    })});
    case Glass2:
      return steps({landed("glass2Move"), call([this] {
                      mainLoop("pizza1");
                      ready(Slice1);
                    })});
    case Slice1:
    case Slice2: {
      // Both slices share one sequence of 3.3 s and differ in the animation, the guest and what
      // follows: the boy's leads to the girl's, and hers ends the level.
      const bool boy = item == Slice1;
      eng::Timeline* guest = boy ? boy_.get() : girl_.get();
      auto served = steps({wait(0.3), call([this, boy, guest] {
                             mainPlay(boy ? "pizza1Move" : "pizza2Move");
                             playEffect("sounds/flower-join.mp3", false);
                             if (guest) guest->play("eat", false);
                           }),
                           wait(2.0), call([this] { cue(); }), wait(0.5), call([this, guest] {
                             expressionCue();
                             // Looped, so the guest goes on speaking while the chain continues.
                             if (guest) guest->play("speak", true);
                           }),
                           wait(0.5)});
      if (boy) return steps({served, call([this] {
                               mainLoop("pizza2");
                               ready(Slice2);
                             })});
      return steps({served, call([this] { levelEnd(); })});
    }
    case kItems:
      break;
  }
  // Reached only for kItems, which is the count and not an item; a zero wait still gives the
  // caller an action to run.
  return wait(0);
}
