/*
 * Takes the reception from litter to filed papers in two parts. First comes the tool panel, whose
 * slots are armed by the litter callback and by the rubbing methods as they finish. The last of
 * its tools leads to a box, which opens the way through two pens to the keys and then the files.
 * Drags share one pattern: a touch sets dragging on a ready thing, moves test for the goal, and
 * success clears both flags so that the release that follows does not send it home.
 */
#include "levels/GamePlaySceneReceptionCleaning.hpp"

#include <string>

#include "core/SceneLoading.hpp"
#include "engine/scene/sprite.hpp"

namespace {

const JobScene::Layout kLayout{
    .level = 2,
    .home = {189.93f, 564.16f},
    .next = {282.08f, 564.16f},
    .sound = {374.87f, 564.16f},
    .handAtStart = {730, 180},
};

using Tool = GamePlaySceneReceptionCleaning::Tool;
using RowKind = GamePlaySceneReceptionCleaning::RowKind;

constexpr int kThresholdGroup = 51;
constexpr int kThresholdSingle = 21;
constexpr double kHomeTime = 0.4;
constexpr double kRestoreWait = 0.2;
const eng::Vec2 kItemHand{265, 195};
const eng::Vec2 kMachineAway{322.29f, -328.34f};  // off the bottom edge
const eng::Vec2 kBrushAway{-174.5f, 354.27f};     // off the left edge
const char* const kRubbing = "sounds/rubbing.mp3";

// The held tools: where the hand points while each is held, its pose, where a release sends it
// and the idle cue it gets back.
const JobScene::HoldRules kHeld[GamePlaySceneReceptionCleaning::kTools] = {
    // "spray"
    {.hand = eng::Vec2{605, 380}, .holdFrame = 360, .home = {550.18f, 94}},
    // "dustTool", slot 3
    {.home = {62.62f, 328.34f}},
    // "cleanMachine"
    {.holdFrame = 755, .home = {416.53f, 158.35f}, .blink = "brushBlink"},
    // "paintBrush"
    {.hand = eng::Vec2{370, 420}, .holdFrame = 870, .home = {201.85f, 354.27f}, .blink = "paintBlink"},
    // "pen1"
    {.hand = eng::Vec2{825, 330}, .home = {169.45f, 131.64f}},
    // "pen2"
    {.hand = eng::Vec2{825, 330}, .home = {506.54f, 45}},
};

// Keys and files: what they are called, where they go and the poses they are held in.
struct RowData {
  const char* thing;  // "key" followed by 1 to 4; also the name of its blink
  const char* target;
  int holdFrames[GamePlaySceneReceptionCleaning::kInRow];
  eng::Vec2 hand;
  const char* move;  // followed by 1 to 4
  int releaseKey;    // tags of the releases' blink restores, one a thing
};

// Indexed by RowKind, so the order must match that enum. The releases of both rows run on the
// scene, so their tags alone tell them apart: 100 to 103 for the keys, 200 to 203 for the files. A
// new row needs a range that meets neither.
constexpr RowData kRowData[GamePlaySceneReceptionCleaning::kRows] = {
    {"key", "dummyKeys", {1175, 1285, 1385, 1495}, {660, 535}, "keyMove", 100},
    {"file", "book1", {1625, 1725, 1825, 1945}, {213, 528}, "fileMove", 200},
};

// Names in the scene count from 1 and the arrays from 0, so callers pass index + 1: index 0 with
// "dust" gives "dust1".
std::string numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

GamePlaySceneReceptionCleaning::GamePlaySceneReceptionCleaning() : JobScene(kLayout) {}

void GamePlaySceneReceptionCleaning::buildLevel() {
  // The order matters at the end of the level: afterRowDrop makes entries 1 and 2 speak and leaves
  // entry 0 alone.
  const char* const characterFiles[] = {"Girl2_Level3.csb", "Level2_Girl.csb", "Level2_Boy.csb"};
  const char* const characterNodes[] = {"girl", "girl1", "boy"};
  for (int i = 0; i < 3; ++i)
    if (eng::Node* character = node(characterNodes[i]))
      characters_[i] = SceneLoading::runStill(character, characterFiles[i]);

  lookUpPanel(slots_);
  for (int i = 0; i < kMarks; ++i) marks_[i].node = node(numbered("rub", i + 1));
  dummy_ = node("dummy");
  lookUpLitter(litter_, "b");
  bin_ = {.pieces = litter_,
          .zone = dummy_,
          .shows = node("itemDrop"),
          .pictures = "Level2",
          .settle = 1.5,
          .hand = kItemHand,
          .whenAllIn = [this] { readySlot(slots_[1]); }};
  tools_[Machine].node = node("cleanMachine");
  tools_[Spray].node = node("spray");
  tools_[Cloth].node = node("dustTool");
  if (tools_[Cloth].node) tools_[Cloth].node->setVisible(false);
  for (int i = 0; i < kDustSpots; ++i) {
    dust_[i].node = node(numbered("dust", i + 1));
    dust_[i].hint = node(numbered("hand", i + 1));
  }
  dustPart_ = particles("dustPart");
  if (dustPart_) dustPart_->stopSystem();
  machineDust_ = particles("dust1part");
  if (machineDust_) machineDust_->stopSystem();
  paint_.node = node("paint");
  for (int i = 0; i < kMarks; ++i) marks_[i].hint = node(numbered("handd", i + 1));
  tools_[Pen1].node = node("pen1");
  tools_[Pen2].node = node("pen2");
  // These hints are listed one by one, so a further spot or mark has to be added here as well, or
  // this loop would neither hide nor shake its hint.
  for (RubTarget* hinted : {&dust_[0], &dust_[1], &dust_[2], &marks_[0], &marks_[1]}) {
    if (!hinted->hint) continue;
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
      // Home is wherever the thing stands when the scene is built, so it must be read before the
      // first drag moves it.
      if (thing.node) thing.home = thing.node->position();
    }
  }
  rows_[Files].target = node("book1");
  rows_[Keys].target = node("dummyKeys");
  // Both pens are dropped on this node: movePen tests them against the first file.
  firstFile_ = rows_[Files].things[0].node;

  for (int tool = 0; tool < kTools; ++tool) tools_[tool].rules = kHeld[tool];
  tools_[Cloth].hints = dust_;
  tools_[Machine].hints = marks_;
  // The cloth and both pens share one particle system, while the machine has its own. They belong
  // to different steps, so it serves one tool at a time.
  for (Tool stirsDust : {Cloth, Pen1, Pen2}) tools_[stirsDust].dust = dustPart_;
  tools_[Machine].dust = machineDust_;
  // Different methods arm the slots: the bin's callback arms 1, the end of the cloth's job 3 and
  // the end of the machine's job 4. Slot 2 has no such call here; its cloth is handed to moveSpray
  // along with the spray.
  slots_[0].brings(bin_);
  slots_[1].brings(tools_[Spray], "sprayIn", true, true);
  slots_[2].holds(tools_[Cloth]);
  slots_[3].brings(tools_[Machine], "brushIn", false, false);
  slots_[4].brings(tools_[Brush], "paintIn", false, false);
}

eng::Ref<eng::Action> GamePlaySceneReceptionCleaning::openingSequence() {
  return panelOpening(slots_[0]);
}

// ---- touch start ------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchStarted(eng::Vec2 p, const eng::Touch& touch) {
  if (touchPanel(slots_, p, touch)) return;

  if (boxReady_ && contains(box_, p)) {
    playEffect("sounds/completion.mp3", false);
    box_->setVisible(false);
    boxReady_ = false;
    openBox_->setVisible(true);
    smallBurst()->resetSystem();
    // The same tap goes on to the pen test below. Arming the pen 0.2 seconds later means that the
    // tap which opens the box does not also take the pen.
    runAction(steps({wait(0.2), call([this] { readyTool(tools_[Pen1]); })}));
  }

  for (Tool pen : {Pen1, Pen2}) grabIfTouched(tools_[pen], p, touch);

  if (startRowDrag(Keys, p)) return;
  startRowDrag(Files, p);
}

bool GamePlaySceneReceptionCleaning::startRowDrag(RowKind kind, eng::Vec2 p) {
  Row& row = rows_[kind];
  const RowData& data = kRowData[kind];
  for (int i = 0; i < kInRow; ++i) {
    Movable& thing = row.things[i];
    if (!thing.ready || !contains(thing.node, p)) continue;
    playEffect("sounds/selection.mp3", false);
    // Both halves of sendInRowHome have to be stopped: a leftover slide would pull the thing from
    // the finger, and a leftover blink would replace the held pose.
    thing.node->stopAllActions();             // on its way home
    cancelRelease(this, data.releaseKey + i);  // its blink coming back
    thing.node->setVisible(true);
    // For the third key, i is 2: the pose is frame 1385 and the tag cancelled above is 102.
    mainHold(data.holdFrames[i]);
    // moveInRow and touchEnded look at this one entry, so it has to be set along with dragging.
    row.current = i;
    thing.dragging = true;
    showHand(data.hand);
    return true;
  }
  return false;
}

// ---- touch move -------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchMoved(eng::Vec2 p, const eng::Touch&) {
  moveLitter(bin_, p);
  moveSpray(tools_[Spray], dust_[2].node, p, tools_[Cloth]);
  rubWithCloth(p);
  rubWithMachine(p);
  rubWithBrush(p);
  movePen(Pen1, p);
  movePen(Pen2, p);
  moveInRow(Keys, p);
  moveInRow(Files, p);
}

void GamePlaySceneReceptionCleaning::rubWithCloth(eng::Vec2 p) {
  HeldTool& cloth = tools_[Cloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  dustPart_->setPosition(p);
  if (!rubOver({cloth.node, dust_, kThresholdGroup, true, false, dustPart_, kRubbing})) return;
  completionCue(bigBurst(), false);
  dustPart_->stopSystem();
  cloth.ready = cloth.dragging = false;
  // Unlike the machine and the brush, the cloth goes back to its home: its icon is swapped at 0.6
  // seconds and slot 3 is armed at 1.1.
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[Cloth].home), wait(0.2), call([this] {
                                 swapSlotIcon(tools_[Cloth], false);
                                 expressionCue();
                               }),
                               wait(0.5), call([this] { readySlot(slots_[3]); })}));
}

void GamePlaySceneReceptionCleaning::rubWithMachine(eng::Vec2 p) {
  HeldTool& machine = tools_[Machine];
  if (!machine.dragging) return;
  machine.node->setPosition(p);  // its dust stays where the scene file puts it
  if (!rubOver({machine.node, marks_, kThresholdGroup, true, false, machineDust_, kRubbing})) return;
  completionCue(bigBurst(), false);
  machineDust_->stopSystem();
  machine.ready = machine.dragging = false;
  eng::Node* held = machine.node;
  // The machine is hidden at 0.6 seconds, once it is off the screen, and slot 4 is armed at 1.1.
  held->runAction(steps({moveTo(kHomeTime, kMachineAway), wait(0.2), call([this, held] {
                           held->setVisible(false);
                           expressionCue();
                         }),
                         wait(0.5), call([this] { readySlot(slots_[4]); })}));
}

void GamePlaySceneReceptionCleaning::rubWithBrush(eng::Vec2 p) {
  HeldTool& brush = tools_[Brush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  if (!rubOver({brush.node, std::span(&paint_, 1), kThresholdSingle, false, true, nullptr, kRubbing})) return;
  // The done mark is already at opacity 0 with the counter back at 0, effects stopped.
  completionCue(bigBurst(), true);
  brush.ready = brush.dragging = false;
  eng::Node* held = brush.node;
  // The brush is hidden at 0.4 seconds, gridOut plays at 1.9, and at 4.4 the box pulses and starts
  // to take taps.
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
  HeldTool& held = tools_[pen];
  if (!held.dragging) return;
  held.node->setPosition(p);
  if (!overlaps(held.node, firstFile_)) return;
  hideHand();
  held.ready = held.dragging = false;
  const bool first = pen == Pen1;
  // Common to both pens: the move plays at 0.3 seconds, the cue at 1.5 and the expression at 2.0.
  // After the first pen the second is armed right then; after the second, the first key follows at
  // 2.5.
  auto landed = steps({wait(0.3), call([this, first] {
                         mainPlay(first ? "pen1Move" : "pen2Move");
                         playEffect("sounds/flower-join.mp3", false);
                       }),
                       wait(1.2), call([this] { completionCue(smallBurst(), true); }), wait(0.5),
                       call([this] { expressionCue(); })});
  if (first) {
    held.node->runAction(steps({landed, call([this] { readyTool(tools_[Pen2]); })}));
  } else {
    held.node->runAction(steps({landed, wait(0.5), call([this] { readyInRow(Keys, 0); })}));
  }
}

// The blink starts together with the arming, so the thing that blinks is the one that can be
// picked up. Index 0 of the keys plays "key1".
void GamePlaySceneReceptionCleaning::readyInRow(RowKind kind, int index) {
  mainLoop(numbered(kRowData[kind].thing, index + 1).c_str());
  rows_[kind].things[index].ready = true;
}

void GamePlaySceneReceptionCleaning::moveInRow(RowKind kind, eng::Vec2 p) {
  Row& row = rows_[kind];
  Movable& thing = row.things[row.current];
  // row.current may still name a thing that has landed, so both flags are checked before it is
  // moved.
  if (!thing.ready || !thing.dragging) return;
  thing.node->setPosition(p);
  openingSparkle()->stopSystem();
  if (!overlaps(thing.node, row.target)) return;
  thing.node->setLocalZOrder(1);
  hideHand();
  thing.dragging = thing.ready = false;
  const int index = row.current;
  runAction(steps({call([this, kind, index] {
                     mainPlay(numbered(kRowData[kind].move, index + 1).c_str());
                     playEffect("sounds/popup-come.mp3", false);
                   }),
                   wait(2.0), afterRowDrop(kind, index)}));
}

// Builds what follows two seconds after a drop. With four in a row, index 2 gives 3 < 4 and arms
// the fourth thing, while index 3 fails the test and closes the row.
eng::Ref<eng::Action> GamePlaySceneReceptionCleaning::afterRowDrop(RowKind kind, int index) {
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
  // The first file is armed 2.0 seconds after the last key's cue, which is 4.0 after its drop.
  if (kind == Keys) return steps({lastOfRow, wait(2.0), call([this] { readyInRow(Files, 0); })});
  // After the last file, charIn plays 2.0 seconds after the cue and the level ends 3.0 later, 7.0
  // after the drop in all.
  return steps({lastOfRow, wait(2.0), call([this] { mainPlay("charIn"); }), wait(3.0), call([this] {
                  levelEnd();
                  for (int guest : {1, 2})
                    if (characters_[guest]) characters_[guest]->play("speak", true);
                })});
}

// ---- touch end --------------------------------------------------------------------------------

void GamePlaySceneReceptionCleaning::touchEnded() {
  releaseLitter(bin_);
  releaseTools(tools_);
  for (RowKind kind : {Keys, Files})
    if (rows_[kind].things[rows_[kind].current].dragging) sendInRowHome(kind);
}

// ready is left true, so the thing can be picked up again. The slide runs on the thing and the
// blink restore on the scene under its own tag, both timed at 0.2 seconds; the second file, index
// 1, uses tag 201 and goes back to "file2".
void GamePlaySceneReceptionCleaning::sendInRowHome(RowKind kind) {
  Row& row = rows_[kind];
  Movable& thing = row.things[row.current];
  hideHand();
  thing.dragging = false;
  thing.node->runAction(moveTo(kRestoreWait, thing.home));
  const int index = row.current;
  runRelease(this, steps({wait(kRestoreWait), call([this, kind, index] {
                            mainLoop(numbered(kRowData[kind].thing, index + 1).c_str());
                          })}),
             kRowData[kind].releaseKey + index);
}
