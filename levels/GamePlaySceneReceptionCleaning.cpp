/*
 * Runs the level as a chain of jobs in which the end of one makes the next one ready. A touch
 * start looks for something ready under the finger and marks it dragging, a touch move carries it
 * and checks for its goal, and a touch end sends home what is still dragging. Reaching a goal
 * clears both flags before a timed sequence starts, and that sequence readies the next thing. The
 * tables at the top hold what differs between tools, keys and files, and are indexed by the enums
 * of the class.
 */
#include "levels/GamePlaySceneReceptionCleaning.hpp"

#include <optional>
#include <string>

#include "core/SceneLoading.hpp"
#include "levels/GamePlaySceneBaking.hpp"
#include "engine/scene/sprite.hpp"

namespace {

const JobScene::Layout kLayout{
    .sceneFile = "Level3.csb",
    .home = {189.93f, 564.16f},
    .next = {282.08f, 564.16f},
    .sound = {374.87f, 564.16f},
    .handAtStart = {730, 180},
    .nextLevel = &GamePlaySceneBaking::createScene,
};

using Tool = GamePlaySceneReceptionCleaning::Tool;
using RowKind = GamePlaySceneReceptionCleaning::RowKind;

// A target is finished on the move that finds its opacity under this. From 255, at 2 a move, 103
// moves bring it to 49 and the 104th finishes it.
constexpr int kThresholdGroup = 51;
// From 255 it takes 118 moves to reach 19, and the 119th finishes the mark.
constexpr int kThresholdSingle = 21;
constexpr double kHomeTime = 0.4;
// The gap between a tool's landing and its cue coming back, 0.6 s after the release. Keys and
// files use it as their flight time too.
constexpr double kRestoreWait = 0.2;
const eng::Vec2 kItemHand{265, 195};
const eng::Vec2 kMachineAway{322.29f, -328.34f};  // off the bottom edge
const eng::Vec2 kBrushAway{-174.5f, 354.27f};     // off the left edge
const char* const kRubbing = "sounds/rubbing.mp3";

// The held tools: how each is picked up and where a release sends it.
struct HeldToolData {
  const char* name;
  std::optional<eng::Vec2> hand;  // none: the step's hint hands point instead
  int holdFrame;                  // the main timeline's pose while held; -1 keeps it as it is
  // Tools return to this position; Movable::home is filled for keys and files alone.
  eng::Vec2 home;
  const char* blink;  // the idle cue restored on release when it is a main-timeline loop
  bool stopsDust;     // a release stops the cloth's dust particles
};

// Indexed by Tool, so the rows must keep the enum's order.
constexpr HeldToolData kHeld[GamePlaySceneReceptionCleaning::kTools] = {
    {"spray", eng::Vec2{605, 380}, 360, {550.18f, 94}, nullptr, false},
    {"dustTool", std::nullopt, -1, {62.62f, 328.34f}, nullptr, true},
    {"cleanMachine", std::nullopt, 755, {416.53f, 158.35f}, "brushBlink", false},
    {"paintBrush", eng::Vec2{370, 420}, 870, {201.85f, 354.27f}, "paintBlink", false},
    {"pen1", eng::Vec2{825, 330}, -1, {169.45f, 131.64f}, nullptr, true},
    {"pen2", eng::Vec2{825, 330}, -1, {506.54f, 45}, nullptr, true},
};

// Keys and files: what they are called, where they go and the poses they are held in.
struct RowData {
  const char* thing;  // "key" followed by 1 to 4; also the name of its blink
  const char* target;
  int holdFrames[GamePlaySceneReceptionCleaning::kInRow];
  eng::Vec2 hand;
  const char* move;  // followed by 1 to 4
  // The restores run on the scene, where the litter's use keys 0 to 7. Keys take 100 to 103 and
  // files 200 to 203, so cancelling one leaves the others alone.
  int releaseKey;    // tags of the releases' blink restores, one a thing
};

constexpr RowData kRowData[GamePlaySceneReceptionCleaning::kRows] = {
    {"key", "dummyKeys", {1175, 1285, 1385, 1495}, {660, 535}, "keyMove", 100},
    {"file", "book1", {1625, 1725, 1825, 1945}, {213, 528}, "fileMove", 200},
};

// The result is a temporary: its c_str() holds until the end of the full expression, long enough
// for a call but not to be stored.
std::string numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

GamePlaySceneReceptionCleaning::GamePlaySceneReceptionCleaning() : JobScene(kLayout) {}

// JobScene::init calls this once the scene file is loaded and then returns nodes_.complete(). The
// null checks let the lookups run on to the end when one finds nothing.
void GamePlaySceneReceptionCleaning::buildLevel() {
  const char* const characterFiles[] = {"Girl2_Level3.csb", "Level2_Girl.csb", "Level2_Boy.csb"};
  const char* const characterNodes[] = {"girl", "girl1", "boy"};
  // Index 0 is at work from the start; 1 and 2 speak at the end. A missing node leaves its
  // reference empty, which later uses check for.
  for (int i = 0; i < 3; ++i)
    if (eng::Node* character = node(characterNodes[i]))
      characters_[i] = SceneLoading::runStill(character, characterFiles[i]);

  eng::Node* grid = node("grid");
  // The array counts from 0, while the node names and the slot arguments of readySlot and
  // bringTool count from 1.
  for (int i = 0; i < kSlots; ++i) {
    slots_[i].node = node(grid, numbered("btn", i + 1));
    slots_[i].icon = node(slots_[i].node, "item");
  }
  for (int i = 0; i < kMarks; ++i) marks_[i].node = node(numbered("rub", i + 1));
  dummy_ = node("dummy");
  for (int i = 0; i < kItems; ++i) {
    litter_[i].node = node(numbered("b", i + 1));
    // Taken before anything can be dragged, as a released piece flies back here.
    if (litter_[i].node) litter_[i].home = litter_[i].node->position();
  }
  // When the eighth piece has settled, whenAllIn opens the spray's slot.
  bin_ = {.pieces = litter_,
          .zone = dummy_,
          .shows = node("itemDrop"),
          .pictures = "Level2",
          .settle = 1.5,
          .hand = kItemHand,
          .whenAllIn = [this] { readySlot(2); }};
  tools_[Machine].node = node("cleanMachine");
  tools_[Spray].node = node("spray");
  tools_[Cloth].node = node("dustTool");
  if (tools_[Cloth].node) tools_[Cloth].node->setVisible(false);
  for (int i = 0; i < kDustSpots; ++i) {
    dust_[i].node = node(numbered("dust", i + 1));
    dust_[i].hint = node(numbered("hand", i + 1));
  }
  dustPart_ = particles("dustPart");
  // Stopped until rubOver finds it inactive and starts it.
  if (dustPart_) dustPart_->stopSystem();
  machineDust_ = particles("dust1part");
  if (machineDust_) machineDust_->stopSystem();
  paint_.node = node("paint");
  for (int i = 0; i < kMarks; ++i) marks_[i].hint = node(numbered("handd", i + 1));
  tools_[Pen1].node = node("pen1");
  tools_[Pen2].node = node("pen2");
  for (RubTarget* hinted : {&dust_[0], &dust_[1], &dust_[2], &marks_[0], &marks_[1]}) {
    if (!hinted->hint) continue;
    // The shake starts here on hidden hands, so showUndoneHints just has to make them visible.
    hinted->hint->setVisible(false);
    shakeHint(hinted->hint);
  }
  tools_[Brush].node = node("paintBrush");
  box_ = node("box");
  openBox_ = node("box1");
  if (openBox_) openBox_->setVisible(false);
  for (int i = 0; i < kInRow; ++i) {
    for (RowKind kind : {Files, Keys}) {
      Movable& thing = rows_[kind].things[i];
      thing.node = node(numbered(kRowData[kind].thing, i + 1));
      if (thing.node) thing.home = thing.node->position();
    }
  }
  rows_[Files].target = node("book1");
  rows_[Keys].target = node("dummyKeys");
  // Both pens are dropped on the first file, which is later dragged as a file itself.
  firstFile_ = rows_[Files].things[0].node;
}

// The bin's slot opens 4.4 s after the transition: 2.0 before gridIn starts and 2.4 after.
eng::Ref<eng::Action> GamePlaySceneReceptionCleaning::openingSequence() {
  return steps({wait(2.0), call([this] {
                  mainPlay("gridIn");
                  playEffect("sounds/at plane cleanup.mp3", false);
                }),
                wait(2.4), call([this] { readySlot(1); })});
}

// slot counts from 1: readySlot(4) opens slots_[3].
void GamePlaySceneReceptionCleaning::readySlot(int slot) {
  pulse(slots_[slot - 1].node);
  slots_[slot - 1].ready = true;
}

// ---- touch start ------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchStarted(eng::Vec2 p, const eng::Touch& touch) {
  // Slots are children of the grid, so they are tested with the touch itself; things on the stage
  // are tested with p, in the scene's own coordinates. A test that does not return falls through
  // to the next.
  Slot& bin = slots_[0];
  if (bin.ready && containsTouch(bin.node, touch)) {
    // Cleared at once, so a second tap cannot start the entrance again while it plays.
    bin.ready = false;
    bringBin(bin.node, bin_);
  }

  // A picked up piece ends the search, so the same touch does not also grab a tool under it.
  if (pickUpLitter(bin_, p)) return;

  Slot& spraySlot = slots_[1];
  if (spraySlot.ready && containsTouch(spraySlot.node, touch)) {
    spraySlot.ready = false;
    // The spray can be taken 1.7 s after the tap: 0.2 before its entry and 1.5 after.
    bringFromSlot(spraySlot.node, this, "sprayIn", true, [this] {
      pulse(tools_[Spray].node);
      tools_[Spray].ready = true;
    });
  }

  if (tools_[Spray].ready && contains(tools_[Spray].node, p)) {
    playEffect("sounds/selection.mp3", false);
    grabTool(Spray);
  }

  // The cloth is picked up at its slot, since its own node is hidden while it rests. The flag
  // outlives a release, so the slot works until the three spots are clean.
  if (tools_[Cloth].ready && containsTouch(slots_[2].node, touch)) {
    playEffect("sounds/selection.mp3", false);
    slots_[2].node->stopAllActions();
    swapClothIcon(true);
    showUndoneHints(dust_);
    grabTool(Cloth);
  }

  if (slots_[3].ready && containsTouch(slots_[3].node, touch)) bringTool(4, Machine, "brushIn", "brushBlink");

  if (tools_[Machine].ready && contains(tools_[Machine].node, p)) {
    playEffect("sounds/selection.mp3", false);
    // A release hides the hints, so a new pick-up has to show them again for what is left.
    showUndoneHints(marks_);
    grabTool(Machine);
  }

  if (slots_[4].ready && containsTouch(slots_[4].node, touch)) bringTool(5, Brush, "paintIn", "paintBlink");

  if (tools_[Brush].ready && contains(tools_[Brush].node, p)) {
    playEffect("sounds/selection.mp3", false);
    grabTool(Brush);
  }

  if (boxReady_ && contains(box_, p)) {
    playEffect("sounds/completion.mp3", false);
    box_->setVisible(false);
    boxReady_ = false;
    openBox_->setVisible(true);
    smallBurst()->resetSystem();
    runAction(steps({wait(0.2), call([this] {
                       pulse(tools_[Pen1].node);
                       tools_[Pen1].ready = true;
                     })}));
  }

  // Pen 2 becomes ready after pen 1 has landed and lost its flag, so at most one pen is grabbed
  // here.
  for (Tool pen : {Pen1, Pen2}) {
    if (tools_[pen].ready && contains(tools_[pen].node, p)) {
      playEffect("sounds/selection.mp3", false);
      grabTool(pen);
    }
  }

  if (startRowDrag(Keys, p)) return;
  startRowDrag(Files, p);
}

// The slot stops answering at the tap, and 1.7 s later the tool blinks and can be picked up. entry
// and blink are kept as bare pointers until then, so they must outlive the wait, as string
// literals do.
void GamePlaySceneReceptionCleaning::bringTool(int slot, Tool tool, const char* entry, const char* blink) {
  Slot& from = slots_[slot - 1];
  from.ready = false;
  bringFromSlot(from.node, tools_[tool].node, entry, false, [this, tool, blink] {
    mainLoop(blink);
    tools_[tool].ready = true;
  });
}

// Returns true when a thing was picked up. Things not ready are passed over, so keys and files can
// be taken in their numbered order alone.
bool GamePlaySceneReceptionCleaning::startRowDrag(RowKind kind, eng::Vec2 p) {
  Row& row = rows_[kind];
  const RowData& data = kRowData[kind];
  for (int i = 0; i < kInRow; ++i) {
    Movable& thing = row.things[i];
    if (!thing.ready || !contains(thing.node, p)) continue;
    playEffect("sounds/selection.mp3", false);
    thing.node->stopAllActions();             // on its way home
    cancelRelease(this, data.releaseKey + i);  // its blink coming back
    thing.node->setVisible(true);
    // Freezes the main timeline on this thing's pose, which also ends its blink loop.
    mainHold(data.holdFrames[i]);
    row.current = i;
    thing.dragging = true;
    showHand(data.hand);
    return true;
  }
  return false;
}

void GamePlaySceneReceptionCleaning::grabTool(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  eng::Node* held = tools_[tool].node;
  // The spray's and the pens' idle cue is a pulse; the others' are timeline loops the held pose
  // replaces.
  if (tool == Spray || tool == Pen1 || tool == Pen2) held->stopAllActions();
  // Drops a flight home still under way; left running, it would pull the tool from the finger and
  // bring its idle cue back in the middle of the drag.
  cancelRelease(held);
  if (data.hand) showHand(*data.hand);
  tools_[tool].dragging = true;
  if (data.holdFrame >= 0) mainHold(data.holdFrame);
}

// A target at 51 or more gets its hint and one at 50 or less does not, the same border as
// kThresholdGroup. Finished targets sit at 0.
void GamePlaySceneReceptionCleaning::showUndoneHints(std::span<RubTarget> targets) {
  for (RubTarget& target : targets)
    if (target.node->opacity() > 50) target.hint->setVisible(true);
}

void GamePlaySceneReceptionCleaning::swapClothIcon(bool clothShown) {
  slots_[2].icon->setVisible(!clothShown);
  tools_[Cloth].node->setVisible(clothShown);
}

// ---- touch move -------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchMoved(eng::Vec2 p, const eng::Touch&) {
  // Each of these returns at once unless its own thing is being dragged, so nothing here needs to
  // know the current step.
  moveLitter(bin_, p);
  moveSpray(p);
  rubWithCloth(p);
  rubWithMachine(p);
  rubWithBrush(p);
  movePen(Pen1, p);
  movePen(Pen2, p);
  moveInRow(Keys, p);
  moveInRow(Files, p);
}

// The spray needs no rubbing: its first contact with the third dust spot ends the drag.
void GamePlaySceneReceptionCleaning::moveSpray(eng::Vec2 p) {
  Movable& spray = tools_[Spray];
  if (!spray.dragging) return;
  spray.node->setPosition(p);
  if (!overlaps(spray.node, dust_[2].node)) return;
  hideHand();
  // With dragging cleared, lifting the finger does not send the spray home during its animation.
  spray.ready = spray.dragging = false;
  // Takes 8.8 s: 0.3 before the spraying, 8.0 of it, then 0.5 until the cloth's slot pulses. The
  // cue in between passes true to stop the spray sound before the completion sound.
  spray.node->runAction(steps({wait(0.3), call([this] {
                                 mainPlay("sprayMove");
                                 playEffect("sounds/spray.mp3", true);
                               }),
                               wait(8.0), call([this] { completionCue(smallBurst(), true); }), wait(0.5),
                               call([this] {
                                 expressionCue();
                                 pulse(slots_[2].node);
                                 tools_[Cloth].ready = true;
                               })}));
}

void GamePlaySceneReceptionCleaning::rubWithCloth(eng::Vec2 p) {
  Movable& cloth = tools_[Cloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  dustPart_->setPosition(p);
  if (!rubOver({cloth.node, dust_, kThresholdGroup, true, false, dustPart_, kRubbing})) return;
  // Passes false, as rubOver has stopped the effects on the move that finished the last spot.
  completionCue(bigBurst(), false);
  dustPart_->stopSystem();
  cloth.ready = cloth.dragging = false;
  // The cloth flies back before the icon takes its place at 0.6 s; slot 4 opens at 1.1 s.
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[Cloth].home), wait(0.2), call([this] {
                                 swapClothIcon(false);
                                 expressionCue();
                               }),
                               wait(0.5), call([this] { readySlot(4); })}));
}

void GamePlaySceneReceptionCleaning::rubWithMachine(eng::Vec2 p) {
  Movable& machine = tools_[Machine];
  if (!machine.dragging) return;
  machine.node->setPosition(p);  // its dust stays where the scene file puts it
  // As a group, the marks complete together: finishing one leaves the machine in hand until the
  // other is done too.
  if (!rubOver({machine.node, marks_, kThresholdGroup, true, false, machineDust_, kRubbing})) return;
  completionCue(bigBurst(), false);
  machineDust_->stopSystem();
  // rubOver would report the finish again on a later contact with a mark, so the drag must end
  // here.
  machine.ready = machine.dragging = false;
  eng::Node* held = machine.node;
  // The machine's work is over, so it leaves the stage and is hidden instead of going to its home.
  // Slot 5 opens after 1.1 s.
  held->runAction(steps({moveTo(kHomeTime, kMachineAway), wait(0.2), call([this, held] {
                           held->setVisible(false);
                           expressionCue();
                         }),
                         wait(0.5), call([this] { readySlot(5); })}));
}

void GamePlaySceneReceptionCleaning::rubWithBrush(eng::Vec2 p) {
  Movable& brush = tools_[Brush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  if (!rubOver({brush.node, std::span(&paint_, 1), kThresholdSingle, false, true, nullptr, kRubbing})) return;
  // The done mark is already at opacity 0 with the counter back at 0, effects stopped.
  completionCue(bigBurst(), true);
  brush.ready = brush.dragging = false;
  eng::Node* held = brush.node;
  // Counted from the last rub, the brush is gone at 0.4 s, gridOut starts at 1.9 s and the box can
  // be tapped at 4.4 s.
  held->runAction(steps({moveTo(kHomeTime, kBrushAway), call([this, held] {
                           held->setVisible(false);
                           expressionCue();
                         }),
                         wait(1.5), call([this] { mainPlay("gridOut"); }), wait(2.5), call([this] {
                           bigBurst()->resetSystem();
                           pulse(box_);
                           boxReady_ = true;
                         })}));
}

void GamePlaySceneReceptionCleaning::movePen(Tool pen, eng::Vec2 p) {
  Movable& held = tools_[pen];
  if (!held.dragging) return;
  held.node->setPosition(p);
  if (!overlaps(held.node, firstFile_)) return;
  hideHand();
  held.ready = held.dragging = false;
  const bool first = pen == Pen1;
  // Takes 2.0 s and goes in front of either pen's follow-up: pen 2 right after it, or the first
  // key 0.5 s later.
  auto landed = steps({wait(0.3), call([this, first] {
                         mainPlay(first ? "pen1Move" : "pen2Move");
                         playEffect("sounds/flower-join.mp3", false);
                       }),
                       wait(1.2), call([this] { completionCue(smallBurst(), true); }), wait(0.5),
                       call([this] { expressionCue(); })});
  if (first) {
    held.node->runAction(steps({landed, call([this] {
                                  pulse(tools_[Pen2].node);
                                  tools_[Pen2].ready = true;
                                })}));
  } else {
    held.node->runAction(steps({landed, wait(0.5), call([this] { readyInRow(Keys, 0); })}));
  }
}

// index counts from 0: readyInRow(Keys, 0) loops "key1".
void GamePlaySceneReceptionCleaning::readyInRow(RowKind kind, int index) {
  mainLoop(numbered(kRowData[kind].thing, index + 1).c_str());
  rows_[kind].things[index].ready = true;
}

void GamePlaySceneReceptionCleaning::moveInRow(RowKind kind, eng::Vec2 p) {
  Row& row = rows_[kind];
  // current starts at 0, so before the first pick-up this looks at the first thing, whose flags
  // turn it away.
  Movable& thing = row.things[row.current];
  if (!thing.ready || !thing.dragging) return;
  thing.node->setPosition(p);
  openingSparkle()->stopSystem();
  if (!overlaps(thing.node, row.target)) return;
  thing.node->setLocalZOrder(1);
  hideHand();
  thing.dragging = thing.ready = false;
  const int index = row.current;
  // afterRowDrop is called right here but just builds its steps; they take effect 2.0 s after the
  // drop.
  runAction(steps({call([this, kind, index] {
                     mainPlay(numbered(kRowData[kind].move, index + 1).c_str());
                     playEffect("sounds/popup-come.mp3", false);
                   }),
                   wait(2.0), afterRowDrop(kind, index)}));
}

eng::Ref<eng::Action> GamePlaySceneReceptionCleaning::afterRowDrop(RowKind kind, int index) {
  // With four in a row, index 2 makes the fourth ready, while index 3 gives 4 < 4 and goes on to
  // the end of the row.
  if (index + 1 < kInRow) {
    return call([this, kind, index] {
      completionCue(smallBurst(), false);
      readyInRow(kind, index + 1);
      expressionCue();
    });
  }
  auto lastOfRow = call([this] {
    completionCue(smallBurst(), false);
    expressionCue();
  });
  if (kind == Keys) return steps({lastOfRow, wait(2.0), call([this] { readyInRow(Files, 0); })});
  // After the last file's cue, charIn starts 2.0 s later and the level ends another 3.0 s on.
  return steps({lastOfRow, wait(2.0), call([this] { mainPlay("charIn"); }), wait(3.0), call([this] {
                  levelEnd();
                  for (int guest : {1, 2})
                    if (characters_[guest]) characters_[guest]->play("speak", true);
                })});
}

// ---- touch end --------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchEnded() {
  // A thing which reached its goal has lost its dragging flag, so just what was let go on the way
  // is sent back.
  releaseLitter(bin_);
  for (int tool = 0; tool < kTools; ++tool)
    if (tools_[tool].dragging) sendToolHome(static_cast<Tool>(tool));
  for (RowKind kind : {Keys, Files})
    if (rows_[kind].things[rows_[kind].current].dragging) sendInRowHome(kind);
}

// ready stays set, so the tool can be caught again on its way home.
void GamePlaySceneReceptionCleaning::sendToolHome(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  Movable& held = tools_[tool];
  hideHand();
  held.dragging = false;
  if (data.stopsDust) dustPart_->stopSystem();
  if (tool == Machine) machineDust_->stopSystem();
  if (tool == Cloth)
    for (RubTarget& spot : dust_) spot.hint->setVisible(false);
  if (tool == Machine)
    for (RubTarget& mark : marks_) mark.hint->setVisible(false);

  // Three ways back, 0.6 s each: the cloth gives way to its icon on landing and its slot pulses, a
  // tool with a blink gets its loop back, and the spray and the pens pulse themselves.
  eng::Ref<eng::Action> back;
  if (tool == Cloth) {
    back = steps({moveTo(kHomeTime, data.home), call([this] { swapClothIcon(false); }), wait(kRestoreWait),
                  call([this] { pulse(slots_[2].node); })});
  } else if (data.blink) {
    back = steps({moveTo(kHomeTime, data.home), wait(kRestoreWait), call([this, blink = data.blink] { mainLoop(blink); })});
  } else {
    eng::Node* node = held.node;
    back = steps({moveTo(kHomeTime, data.home), wait(kRestoreWait), call([this, node] { pulse(node); })});
  }
  // Tagged, so that grabTool can cancel the whole return, cue included.
  runRelease(held.node, back);
}

void GamePlaySceneReceptionCleaning::sendInRowHome(RowKind kind) {
  Row& row = rows_[kind];
  Movable& thing = row.things[row.current];
  hideHand();
  thing.dragging = false;
  thing.node->runAction(moveTo(kRestoreWait, thing.home));
  const int index = row.current;
  // The flight runs on the thing and the blink's return on the scene, so startRowDrag has to stop
  // both. For the second file the key is 200 + 1 = 201.
  runRelease(this, steps({wait(kRestoreWait), call([this, kind, index] {
                            mainLoop(numbered(kRowData[kind].thing, index + 1).c_str());
                          })}),
             kRowData[kind].releaseKey + index);
}
