/*
 * Runs a cleaning level as a chain in which each finished job unlocks the next: bin, spray, dust
 * cloth, mirror cloth, machine, brush, picture. buildLevel wires scene nodes, rules and panel
 * slots together, and every finger move is then offered to each job's mover. The rub and picture
 * movers ignore it unless their tool's dragging flag is set. When a job is done, its mover clears
 * the tool's flags and runs a timed sequence whose last step readies the next tool or slot, or
 * ends the level.
 */
#include "levels/GamePlaySceneCleaning.hpp"

#include <string>

#include "engine/scene/sprite.hpp"

namespace {

const JobScene::Layout kLayout{
    .level = 1,
    .home = {608.87f, 567.22f},
    .next = {700.86f, 567.22f},
    .sound = {788.86f, 567.22f},
    .handAtStart = {730, 180},
};

// The group threshold goes to rubOver for jobs with several targets (dust spots, paint marks), the
// single one for the mirror and the stain.
constexpr int kThresholdGroup = 51;
constexpr int kThresholdSingle = 21;
constexpr double kHomeTime = 0.4;
const eng::Vec2 kItemHand{160, 210};
// While the machine is held the dust stays at this point; with the two cloths it follows the
// finger.
const eng::Vec2 kMachineDust{332.32f, 160.44f};
const eng::Vec2 kMachineAway{276.42f, -233.26f};  // off the bottom edge
const eng::Vec2 kBrushAway{-158.27f, 360};        // off the left edge

// The held tools: where the hand points while each is held, its pose, where a release sends it
// and the idle cue it gets back.
const JobScene::HoldRules kHeld[GamePlaySceneCleaning::kTools] = {
    // "spray"
    {.hand = eng::Vec2{670, 480}, .holdFrame = 360, .home = {555.48f, 168.82f}},
    // "dustTool", slot 3
    {.home = {904.26f, 302.71f}},
    // "dustTool1", slot 4
    {.hand = eng::Vec2{95, 480}, .home = {900.23f, 217.13f}, .iconBackLate = true},
    // "cleanMachine"
    {.hand = eng::Vec2{365, 220}, .holdFrame = 755, .home = {224.25f, 286.65f}, .blink = "cleanBlink"},
    // "brush"
    {.holdFrame = 1010, .home = {158.66f, 384.36f}, .blink = "brushBlink"},
    // "pic"
    {.hand = eng::Vec2{470, 560}, .holdFrame = 1070, .home = {460.2f, 151.1f}, .blink = "picBlink"},
};

}  // namespace

GamePlaySceneCleaning::GamePlaySceneCleaning() : JobScene(kLayout) {}

void GamePlaySceneCleaning::buildLevel() {
  lookUpPanel(slots_);
  stain_.node = node("rub");
  dummy_ = node("dummy");
  lookUpLitter(litter_, "b");
  // The hook links the first job to the second: once the bin reports everything in, slots_[1]
  // becomes ready, and that slot brings the spray.
  bin_ = {.pieces = litter_,
          .zone = dummy_,
          .shows = node("itemDrop"),
          .pictures = "Level1",
          .settle = 2.0,
          .hand = kItemHand,
          .whenAllIn = [this] { readySlot(slots_[1]); }};
  tools_[Machine].node = node("cleanMachine");
  tools_[Spray].node = node("spray");
  tools_[Cloth].node = node("dustTool");
  if (tools_[Cloth].node) tools_[Cloth].node->setVisible(false);
  // Scene names count from 1 and the array from 0, so dust_[0] is "dust1" with "hand1" and
  // dust_[4] is "dust5" with "hand5".
  for (int i = 0; i < kDustSpots; ++i) {
    dust_[i].node = node("dust" + std::to_string(i + 1));
    dust_[i].hint = node("hand" + std::to_string(i + 1));
    if (dust_[i].hint) {
      dust_[i].hint->setVisible(false);
      shakeHint(dust_[i].hint);
    }
  }
  dustPart_ = particles("dustPart");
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
  if (shadow_) shadow_->setVisible(false);

  // Rules are matched by position, so the rows of kHeld must stay in the order of the Tool enum; a
  // tool inserted in one and not the other shifts every later row.
  for (int tool = 0; tool < kTools; ++tool) tools_[tool].rules = kHeld[tool];
  tools_[Cloth].hints = dust_;
  tools_[Brush].hints = paint_;
  for (Tool stirsDust : {Cloth, MirrorCloth, Machine, Brush, Picture}) tools_[stirsDust].dust = dustPart_;
  // Indices here are one below the slot numbers used by isSlotReady: slots_[4], which brings the
  // machine, is slot 5.
  slots_[0].brings(bin_);
  slots_[1].brings(tools_[Spray], "sprayIn", true, true);
  slots_[2].holds(tools_[Cloth]);
  slots_[3].holds(tools_[MirrorCloth]);
  slots_[4].brings(tools_[Machine], "cleanIn", false, false);
}

eng::Ref<eng::Action> GamePlaySceneCleaning::openingSequence() { return panelOpening(slots_[0]); }

// ---- touch start ------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchStarted(eng::Vec2 p, const eng::Touch& touch) {
  // The panel has first claim on a touch; brush and picture are tried only when it does not take
  // it.
  if (touchPanel(slots_, p, touch)) return;
  grabIfTouched(tools_[Brush], p, touch);
  if (grabIfTouched(tools_[Picture], p, touch)) {
    shadow_->setVisible(true);
    shadow_->stopAllActions();  // one pulse, however often the picture is caught
    pulse(shadow_);
  }
}

// ---- touch move -------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchMoved(eng::Vec2 p, const eng::Touch&) {
  moveLitter(bin_, p);
  // The spray's target is dust_[3], the node "dust4", which is also one of the spots the cloth
  // wipes. The cloth is handed over as the tool that follows.
  moveSpray(tools_[Spray], dust_[3].node, p, tools_[Cloth]);
  rubWithCloth(p);
  rubWithMirrorCloth(p);
  rubWithMachine(p);
  rubWithBrush(p);
  movePicture(p);
}

// Moves the cloth and its dust to the finger, then lets rubOver judge the wiping; a false result
// means the job goes on with the next move.
void GamePlaySceneCleaning::rubWithCloth(eng::Vec2 p) {
  HeldTool& cloth = tools_[Cloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  if (dustPart_) dustPart_->setPosition(p);
  if (!rubOver({cloth.node, dust_, kThresholdGroup, true, false, dustPart_, "sounds/rubbing1.mp3"})) return;
  completionCue(bigBurst(), false);
  if (dustPart_) dustPart_->stopSystem();
  // Cleared before the move home starts: with dragging still set, the next finger move would put
  // the cloth back under the finger and run this completion again.
  cloth.ready = cloth.dragging = false;
  // Cue and icon swap come at 0.4 + 0.2 = 0.6 seconds, and the mirror cloth is ready 0.5 later, at
  // 1.1.
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[Cloth].home), wait(0.2), call([this] {
                                 expressionCue();
                                 swapSlotIcon(tools_[Cloth], false);
                               }),
                               wait(0.5), call([this] { readyTool(tools_[MirrorCloth]); })}));
}

void GamePlaySceneCleaning::rubWithMirrorCloth(eng::Vec2 p) {
  HeldTool& cloth = tools_[MirrorCloth];
  if (!cloth.dragging) return;
  cloth.node->setPosition(p);
  if (dustPart_) dustPart_->setPosition(p);
  // A lone target is passed as a span of length one, so rubOver takes it in the same form as the
  // arrays.
  if (!rubOver({cloth.node, std::span(&mirror_, 1), kThresholdSingle, false, true, dustPart_, "sounds/rubbing1.mp3"}))
    return;
  // The done target is already at opacity 0 with the counter back at 0.
  if (dustPart_) dustPart_->stopSystem();
  completionCue(bigBurst(), true);
  cloth.ready = cloth.dragging = false;
  // The next job starts from the panel, so this ends by readying a slot, not a tool, 0.4 + 1.5 =
  // 1.9 seconds after the mirror is done.
  cloth.node->runAction(steps({moveTo(kHomeTime, kHeld[MirrorCloth].home), call([this] {
                                 swapSlotIcon(tools_[MirrorCloth], false);
                                 expressionCue();
                               }),
                               wait(1.5), call([this] { readySlot(slots_[4]); })}));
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
  // The waits leave each main animation 1.5 seconds before the next step: the machine is off stage
  // at 0.4, "gridOut" plays at 1.9, "brushIn" at 3.4, and the brush can be used from 4.9.
  machine.node->runAction(steps({moveTo(kHomeTime, kMachineAway), call([this] { expressionCue(); }), wait(1.5),
                                 call([this] { mainPlay("gridOut"); }), wait(1.5),
                                 call([this] { mainPlay("brushIn"); }), wait(1.5),
                                 call([this] { readyTool(tools_[Brush]); })}));
}

void GamePlaySceneCleaning::rubWithBrush(eng::Vec2 p) {
  HeldTool& brush = tools_[Brush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  // The brush passes no particle system, so unlike the cloths and the machine it raises no dust
  // here.
  if (!rubOver({brush.node, paint_, kThresholdGroup, true, false, nullptr, "sounds/rubbing1.mp3"})) return;
  completionCue(bigBurst(), false);
  brush.ready = brush.dragging = false;
  brush.node->runAction(steps({moveTo(kHomeTime, kBrushAway), wait(0.2), wait(0.5), call([this] {
                                 expressionCue();
                                 readyTool(tools_[Picture]);
                               })}));
}

void GamePlaySceneCleaning::movePicture(eng::Vec2 p) {
  HeldTool& picture = tools_[Picture];
  if (!picture.dragging) return;
  picture.node->setPosition(p);
  // The picture is hung as soon as it overlaps the shadow during the drag; the player need not let
  // go.
  if (!overlaps(picture.node, shadow_)) return;
  hideHand();
  shadow_->setVisible(false);
  shadow_->stopAllActions();
  // With dragging off, further moves of the same finger return early, so the closing sequence and
  // levelEnd are started once.
  picture.ready = picture.dragging = false;
  picture.node->runAction(steps({wait(0.3), call([this] {
                                   mainPlay("picMove");
                                   playEffect("sounds/flower-join.mp3", false);
                                 }),
                                 wait(1.4), call([this] {
                                   expressionCue();
                                   // Effects are stopped before the last sound starts; the other
                                   // way round would cut that sound off too.
                                   stopAllEffect();
                                   smallBurst()->resetSystem();
                                   playEffect("sounds/clean.mp3", false);
                                 }),
                                 wait(0.5), call([this] { levelEnd(); })}));
}

// ---- touch end --------------------------------------------------------------------------------

void GamePlaySceneCleaning::touchEnded() {
  // Litter and tools are kept in separate arrays, so each needs its own release. A tool whose rub
  // or hanging is finished arrives here with dragging already false.
  releaseLitter(bin_);
  releaseTools(tools_);
}
