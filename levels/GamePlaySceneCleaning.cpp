/*
 * Runs the cleaning level as a fixed order of jobs: litter into the bin, spray, cloth, mirror
 * cloth, machine, brush, and a picture to hang. Each job opens when the one before it sets a ready
 * flag, either on a panel slot or on the tool itself. Touch start picks a tool up, touch move
 * carries it and tests whether its job is done, and touch end sends an unfinished tool home using
 * its row in kHeld. A finished job clears the tool's ready and dragging flags and runs a timed
 * sequence whose last callback opens the next job. The two cloths and the machine share one dust
 * particle system, which each must stop when it finishes or is let go.
 */
#include "levels/GamePlaySceneCleaning.hpp"

#include <optional>
#include <string>

#include "engine/scene/sprite.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"

namespace {

const JobScene::Layout kLayout{
    .sceneFile = "Level1.csb",
    .home = {608.87f, 567.22f},
    .next = {700.86f, 567.22f},
    .sound = {788.86f, 567.22f},
    .handAtStart = {730, 180},
    .nextLevel = &GamePlaySceneReceptionCleaning::createScene,
};

// The group threshold goes with lists of several targets (dust_ and paint_), the single one with a
// lone target (mirror_ and stain_).
constexpr int kThresholdGroup = 51;
constexpr int kThresholdSingle = 21;
// Also the travel time of a finished tool, whether it goes home or off the screen.
constexpr double kHomeTime = 0.4;
constexpr double kRestoreWait = 0.2;
const eng::Vec2 kItemHand{160, 210};
// While the machine is held the dust stays at this point, whereas with the cloths it follows the
// finger.
const eng::Vec2 kMachineDust{332.32f, 160.44f};
const eng::Vec2 kMachineAway{276.42f, -233.26f};  // off the bottom edge
const eng::Vec2 kBrushAway{-158.27f, 360};        // off the left edge

// The held tools: how each is picked up and where a release sends it.
struct HeldToolData {
  const char* name;
  // Cloth and Brush have none, and touchStarted turns on the hints of their unfinished spots.
  std::optional<eng::Vec2> hand;  // none: the step's hint hands point instead
  int holdFrame;                  // the main timeline's pose while held; -1 keeps it as it is
  eng::Vec2 home;
  const char* blink;  // the idle cue restored on release, when it is a main-timeline loop
  // Counts from 1 as the node names do, so 3 means slots_[2], the node "btn3".
  int slot;           // the panel slot whose icon stands for the tool (3 or 4), else 0
  bool stopsDust;     // a release stops the dust particles
};

// Indexed by Tool, so the rows must keep that enum's order.
constexpr HeldToolData kHeld[GamePlaySceneCleaning::kTools] = {
    {"spray", eng::Vec2{670, 480}, 360, {555.48f, 168.82f}, nullptr, 0, false},
    {"dustTool", std::nullopt, -1, {904.26f, 302.71f}, nullptr, 3, true},
    {"dustTool1", eng::Vec2{95, 480}, -1, {900.23f, 217.13f}, nullptr, 4, true},
    {"cleanMachine", eng::Vec2{365, 220}, 755, {224.25f, 286.65f}, "cleanBlink", 0, true},
    {"brush", std::nullopt, 1010, {158.66f, 384.36f}, "brushBlink", 0, true},
    {"pic", eng::Vec2{470, 560}, 1070, {460.2f, 151.1f}, "picBlink", 0, true},
};

}  // namespace

GamePlaySceneCleaning::GamePlaySceneCleaning() : JobScene(kLayout) {}

void GamePlaySceneCleaning::buildLevel() {
  grid_ = node("grid");
  for (int i = 0; i < kSlots; ++i) {
    slots_[i].node = node(grid_, "btn" + std::to_string(i + 1));
    slots_[i].icon = node(slots_[i].node, "item");
  }
  stain_.node = node("rub");
  dummy_ = node("dummy");
  for (int i = 0; i < kItems; ++i) {
    litter_[i].node = node("b" + std::to_string(i + 1));
    // Litter homes are read from the scene as laid out, before anything moves, while the tools'
    // homes are written in kHeld.
    if (litter_[i].node) litter_[i].home = litter_[i].node->position();
  }
  // Set once the litter's nodes and homes are filled in. Its callback is the link to the next job:
  // when all the litter is in, the second slot pulses and can be touched to bring the spray.
  bin_ = {.pieces = litter_,
          .zone = dummy_,
          .shows = node("itemDrop"),
          .pictures = "Level1",
          .settle = 2.0,
          .hand = kItemHand,
          .whenAllIn = [this] {
            pulse(slots_[1].node);
            slots_[1].ready = true;
          }};
  tools_[Machine].node = node("cleanMachine");
  tools_[Spray].node = node("spray");
  tools_[Cloth].node = node("dustTool");
  // Both cloths start hidden because their slot icons stand for them until they are picked up.
  if (tools_[Cloth].node) tools_[Cloth].node->setVisible(false);
  for (int i = 0; i < kDustSpots; ++i) {
    dust_[i].node = node("dust" + std::to_string(i + 1));
    dust_[i].hint = node("hand" + std::to_string(i + 1));
    if (dust_[i].hint) {
      dust_[i].hint->setVisible(false);
      // The shake is set up once here, so showing a hint later takes only a change of visibility.
      shakeHint(dust_[i].hint);
    }
  }
  dustPart_ = particles("dustPart");
  // The dust must not run before a tool is rubbing.
  if (dustPart_) dustPart_->stopSystem();
  tools_[MirrorCloth].node = node("dustTool1");
  if (tools_[MirrorCloth].node) tools_[MirrorCloth].node->setVisible(false);
  mirror_.node = node("mirror1");
  for (int i = 0; i < kPaintMarks; ++i) {
    paint_[i].node = node("paint" + std::to_string(i + 1));
    paint_[i].hint = node("handd" + std::to_string(i + 1));
    if (paint_[i].hint) {
      paint_[i].hint->setVisible(false);
      shakeHint(paint_[i].hint);
    }
  }
  tools_[Brush].node = node("brush");
  shadow_ = node("shadow");
  tools_[Picture].node = node("pic");
  // Stays hidden until the picture is first caught, when it shows where to drop it.
  if (shadow_) shadow_->setVisible(false);
}

eng::Ref<eng::Action> GamePlaySceneCleaning::openingSequence() {
  // The first slot opens 4.4 seconds in (2.0 + 2.4), and nothing answers a touch before that.
  return steps({wait(2.0), call([this] {
                  mainPlay("gridIn");
                  playEffect("sounds/at plane cleanup.mp3", false);
                }),
                wait(2.4), call([this] {
                  pulse(slots_[0].node);
                  slots_[0].ready = true;
                })});
}

// ---- touch start ------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchStarted(eng::Vec2 p, const eng::Touch& touch) {
  Slot& bin = slots_[0];
  if (bin.ready && containsTouch(bin.node, touch)) {
    // Clearing the flag first means a second touch can't bring the bin again.
    bin.ready = false;
    bringBin(bin.node, bin_);
  }

  // A touch that catches litter ends here, so it can't also reach a slot or a tool lying under the
  // same point.
  if (pickUpLitter(bin_, p)) return;

  Slot& spraySlot = slots_[1];
  if (spraySlot.ready && containsTouch(spraySlot.node, touch)) {
    spraySlot.ready = false;
    // Until the callback runs, neither the slot nor the spray is ready, so touches in between do
    // nothing.
    bringFromSlot(spraySlot.node, this, "sprayIn", true, [this] {
      pulse(tools_[Spray].node);
      tools_[Spray].ready = true;
    });
  }

  if (tools_[Spray].ready && contains(tools_[Spray].node, p)) {
    playEffect("sounds/selection.mp3", false);
    grabTool(Spray);
  }

  // The cloths are caught through their slots because their own nodes are hidden while idle. The
  // flag tested is the tool's, as slots 3 and 4 don't use their own ready flag here.
  if (tools_[Cloth].ready && containsTouch(slots_[2].node, touch)) {
    playEffect("sounds/selection.mp3", false);
    slots_[2].node->stopAllActions();
    // A cloth caught again on its way home still has a swap back to the icon and a pulse waiting
    // in its release. The cancelRelease in grabTool drops both, so the cloth stays visible in the
    // hand.
    swapSlotIcon(Cloth, true);
    showUndoneHints(dust_);
    grabTool(Cloth);
  }

  if (tools_[MirrorCloth].ready && containsTouch(slots_[3].node, touch)) {
    playEffect("sounds/selection.mp3", false);
    slots_[3].node->stopAllActions();
    swapSlotIcon(MirrorCloth, true);
    grabTool(MirrorCloth);
  }

  Slot& machineSlot = slots_[4];
  if (machineSlot.ready && containsTouch(machineSlot.node, touch)) {
    machineSlot.ready = false;
    bringFromSlot(machineSlot.node, tools_[Machine].node, "cleanIn", false, [this] {
      mainLoop("cleanBlink");
      tools_[Machine].ready = true;
    });
  }

  if (tools_[Machine].ready && contains(tools_[Machine].node, p)) {
    playEffect("sounds/selection.mp3", false);
    grabTool(Machine);
  }

  if (tools_[Brush].ready && contains(tools_[Brush].node, p)) {
    playEffect("sounds/selection.mp3", false);
    showUndoneHints(paint_);
    grabTool(Brush);
  }

  if (tools_[Picture].ready && contains(tools_[Picture].node, p)) {
    playEffect("sounds/selection.mp3", false);
    grabTool(Picture);
    // The shadow is the drop target that movePicture tests against.
    shadow_->setVisible(true);
    shadow_->stopAllActions();  // one pulse, however often the picture is caught
    pulse(shadow_);
  }
}

void GamePlaySceneCleaning::grabTool(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  eng::Node* held = tools_[tool].node;
  // The spray's idle cue is a pulse; the others' are timeline loops the held pose replaces.
  if (tool == Spray) held->stopAllActions();
  // Without this a tool caught on its way home would go on moving towards it while the finger
  // pulls it elsewhere.
  cancelRelease(held);
  if (data.hand) showHand(*data.hand);
  // The ready flag stays set during a drag, so a tool let go too early can be caught again.
  tools_[tool].dragging = true;
  if (data.holdFrame >= 0) mainHold(data.holdFrame);
}

void GamePlaySceneCleaning::showUndoneHints(std::span<RubTarget> targets) {
  // Rubbing fades a target, so opacity tells how much is left: a spot at 255 gets its hint back,
  // one at 50 or less counts as done and gets none.
  for (RubTarget& target : targets)
    if (target.hint && target.node && target.node->opacity() > 50) target.hint->setVisible(true);
}

void GamePlaySceneCleaning::swapSlotIcon(Tool tool, bool toolShown) {
  // Call this only for tools with a slot, Cloth and MirrorCloth. A slot of 0 would index slots_ at
  // -1.
  if (eng::Node* icon = slots_[kHeld[tool].slot - 1].icon) icon->setVisible(!toolShown);
  tools_[tool].node->setVisible(toolShown);
}

// ---- touch move -------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchMoved(eng::Vec2 p, const eng::Touch&) {
  // Each of these returns at once unless its own item is being dragged, so a move reaches only
  // what is held.
  moveLitter(bin_, p);
  moveSpray(p);
  rubWithCloth(p);
  rubWithMirrorCloth(p);
  rubWithMachine(p);
  rubWithBrush(p);
  movePicture(p);
}

void GamePlaySceneCleaning::moveSpray(eng::Vec2 p) {
  HeldTool& spray = tools_[Spray];
  if (!spray.dragging) return;
  spray.node->setPosition(p);
  // The spray needs to touch only the fourth dust spot, not each of them.
  if (!overlaps(spray.node, dust_[3].node)) return;
  hideHand();
  // Ends the drag while the finger is still down, so the release that follows doesn't send the
  // spray home in the middle of its animation.
  spray.ready = spray.dragging = false;
  spray.node->runAction(steps({wait(0.3), call([this] {
                                 mainPlay("sprayMove");
                                 playEffect("sounds/spray.mp3", true);
                               }),
                               wait(8.0), call([this] {
                                 completionCue(smallBurst(), true);
                               }),
                               wait(0.5), call([this] {
                                 expressionCue();
                                 pulse(slots_[2].node);
                                 // Comes 8.8 seconds after the drop (0.3 + 8.0 + 0.5) and opens
                                 // the third slot to touch.
                                 tools_[Cloth].ready = true;
                               })}));
}

void GamePlaySceneCleaning::rubWithCloth(eng::Vec2 p) {
  HeldTool& cloth = tools_[Cloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  if (dustPart_) dustPart_->setPosition(p);
  // Called on every move of the held cloth; the code below runs once, on the move that finishes
  // the whole list.
  if (!rubOver({cloth.node, dust_, kThresholdGroup, true, false, dustPart_, "sounds/rubbing1.mp3"})) return;
  completionCue(bigBurst(), false);
  if (dustPart_) dustPart_->stopSystem();
  cloth.ready = cloth.dragging = false;
  // The cloth travels home before it changes back into its icon, so it doesn't vanish under the
  // finger. The mirror cloth opens 1.1 seconds after the last rub (0.4 + 0.2 + 0.5).
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[Cloth].home), wait(0.2), call([this] {
                                 expressionCue();
                                 swapSlotIcon(Cloth, false);
                               }),
                               wait(0.5), call([this] {
                                 pulse(slots_[3].node);
                                 tools_[MirrorCloth].ready = true;
                               })}));
}

void GamePlaySceneCleaning::rubWithMirrorCloth(eng::Vec2 p) {
  HeldTool& cloth = tools_[MirrorCloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  if (dustPart_) dustPart_->setPosition(p);
  // The single mirror is passed as a list of one, so the same rubbing code serves both kinds of
  // job.
  if (!rubOver({cloth.node, std::span(&mirror_, 1), kThresholdSingle, false, true, dustPart_, "sounds/rubbing1.mp3"}))
    return;
  // The done target is already at opacity 0 with the counter back at 0.
  if (dustPart_) dustPart_->stopSystem();
  completionCue(bigBurst(), true);
  cloth.ready = cloth.dragging = false;
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[MirrorCloth].home), call([this] {
                                 swapSlotIcon(MirrorCloth, false);
                                 expressionCue();
                               }),
                               wait(1.5), call([this] {
                                 pulse(slots_[4].node);
                                 // The machine comes out of the fifth slot, so this opens the slot
                                 // and leaves the tool's flag to the slot's callback.
                                 slots_[4].ready = true;
                               })}));
}

void GamePlaySceneCleaning::rubWithMachine(eng::Vec2 p) {
  HeldTool& machine = tools_[Machine];
  if (!machine.dragging) return;
  machine.node->setPosition(p);
  if (dustPart_) dustPart_->setPosition(kMachineDust);
  if (!rubOver({machine.node, std::span(&stain_, 1), kThresholdSingle, false, true, dustPart_, "sounds/rubbing1.mp3"}))
    return;
  // The done target is already at opacity 0 with the counter back at 0.
  if (dustPart_) dustPart_->stopSystem();
  completionCue(bigBurst(), true);
  machine.ready = machine.dragging = false;
  // The machine leaves the screen for good. The panel is then put away, since no later tool comes
  // from a slot, and the brush is ready after 4.9 seconds (0.4 and three waits of 1.5).
  machine.node->runAction(steps({moveTo(kHomeTime, kMachineAway), call([this] { expressionCue(); }), wait(1.5),
                                 call([this] { mainPlay("gridOut"); }), wait(1.5),
                                 call([this] { mainPlay("brushIn"); }), wait(1.5), call([this] {
                                   mainLoop("brushBlink");
                                   tools_[Brush].ready = true;
                                 })}));
}

void GamePlaySceneCleaning::rubWithBrush(eng::Vec2 p) {
  HeldTool& brush = tools_[Brush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  // Null stands where the other rubbing tools pass their particles, as the brush raises no dust.
  if (!rubOver({brush.node, paint_, kThresholdGroup, true, false, nullptr, "sounds/rubbing1.mp3"})) return;
  completionCue(bigBurst(), false);
  brush.ready = brush.dragging = false;
  brush.node->runAction(steps({moveTo(kHomeTime, kBrushAway), wait(0.2), wait(0.5), call([this] {
                                 expressionCue();
                                 mainLoop("picBlink");
                                 tools_[Picture].ready = true;
                               })}));
}

void GamePlaySceneCleaning::movePicture(eng::Vec2 p) {
  HeldTool& picture = tools_[Picture];
  if (!picture.dragging) return;
  picture.node->setPosition(p);
  // Overlap is enough to hang the picture, and the finger need not lift.
  if (!overlaps(picture.node, shadow_)) return;
  hideHand();
  shadow_->setVisible(false);
  shadow_->stopAllActions();
  picture.ready = picture.dragging = false;
  picture.node->runAction(steps({wait(0.3), call([this] {
                                   mainPlay("picMove");
                                   playEffect("sounds/flower-join.mp3", false);
                                 }),
                                 wait(1.4), call([this] {
                                   expressionCue();
                                   // Has to come before the closing sound, which it would
                                   // otherwise cut off.
                                   stopAllEffect();
                                   smallBurst()->resetSystem();
                                   playEffect("sounds/clean.mp3", false);
                                 }),
                                 wait(0.5), call([this] { levelEnd(); })}));
}

// ---- touch end --------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchEnded() {
  releaseLitter(bin_);
  // A tool that finished its job has already cleared dragging, so only unfinished ones go home.
  for (int tool = 0; tool < kTools; ++tool)
    if (tools_[tool].dragging) sendToolHome(static_cast<Tool>(tool));
}

void GamePlaySceneCleaning::sendToolHome(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  HeldTool& held = tools_[tool];
  hideHand();
  if (data.stopsDust && dustPart_) dustPart_->stopSystem();
  // Hints belong to the held tool, so they go off on release and touchStarted shows the undone
  // ones again at the next pick-up.
  if (tool == Cloth)
    for (RubTarget& spot : dust_)
      if (spot.hint) spot.hint->setVisible(false);
  if (tool == Brush)
    for (RubTarget& mark : paint_)
      if (mark.hint) mark.hint->setVisible(false);
  held.dragging = false;

  // Null for tools without a slot; only the two cloth cases below use it.
  eng::Node* slot = data.slot ? slots_[data.slot - 1].node : nullptr;
  eng::Ref<eng::Action> back;
  switch (tool) {
    case Spray:
      back = steps({moveTo(kHomeTime, data.home), wait(kRestoreWait), call([this] { pulse(tools_[Spray].node); })});
      break;
    case Cloth:
      // The icon returns on arrival at 0.4 seconds and the slot pulses at 0.6, while the mirror
      // cloth below does both at 0.6.
      back = steps({moveTo(kHomeTime, data.home), call([this] { swapSlotIcon(Cloth, false); }), wait(kRestoreWait),
                    call([this, slot] { pulse(slot); })});
      break;
    case MirrorCloth:
      back = steps({moveTo(kHomeTime, data.home), wait(kRestoreWait), call([this, slot] {
                      swapSlotIcon(MirrorCloth, false);
                      pulse(slot);
                    })});
      break;
    default:
      // Serves the machine, the brush and the picture, whose rows all name an idle loop. A new
      // tool with a null blink needs a case of its own.
      back = steps({moveTo(kHomeTime, data.home), wait(kRestoreWait), call([this, blink = data.blink] { mainLoop(blink); })});
      break;
  }
  // Registered as a release so that grabTool can cancel it if the tool is caught on the way.
  runRelease(held.node, back);
}
