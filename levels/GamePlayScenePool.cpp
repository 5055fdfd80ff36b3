/*
 * Runs the pool level as a chain in which the end of one step arms the next. The arming is done by
 * ready flags set inside delayed action sequences, so a tool does not answer a touch until its
 * entrance has begun. touchStarted turns a ready tool into a dragging one, touchMoved carries it
 * and tests whether its job is done, and touchEnded sends home whatever is still dragging. A
 * finished tool has both flags cleared before its closing sequence starts, which keeps the release
 * from sending it home.
 */
#include "levels/GamePlayScenePool.hpp"

#include <optional>
#include <string>

#include "core/SceneLoading.hpp"

namespace {

using Tool = GamePlayScenePool::Tool;

const JobScene::Layout kLayout{
    .level = 4,
    .home = {697.24f, 56.6f},
    .next = {788.68f, 56.6f},
    .sound = {879.07f, 56.6f},
    .handAtStart = {222, 275.12f},
    .toothBrushBubbles = true,
    .interstitialOnEntry = true,
};

constexpr int kThresholdGroup = 51;
constexpr int kThresholdSingle = 21;
const eng::Vec2 kLitterHand{265, 195};
const eng::Vec2 kWaterHand{529.95f, 270};
const eng::Vec2 kOffRight{1200, 330.7f};
const eng::Vec2 kOffLeft{-174.5f, 354.27f};
const char* const kRubbing = "sounds/rubbing.mp3";

// The held tools: how each is picked up and where a release sends it.
struct HeldToolData {
  const char* name;               // for the ball, the ball while held
  int holdFrame;                  // the main timeline's pose while held; -1 keeps it
  std::optional<eng::Vec2> hand;  // none: the step's hint hands point instead
  eng::Vec2 home;
  const char* blink;  // the idle cue a release restores, a main-timeline loop (the ball: none)
};

// Indexed by Tool, so the rows must stay in the order of that enum; a swapped pair would give one
// tool the other's pose, hand and home.
constexpr HeldToolData kHeld[GamePlayScenePool::kTools] = {
    {"tire", 260, eng::Vec2{700, 470}, {481.06f, 199.23f}, "tireBlink"},
    {"ball2", -1, eng::Vec2{700, 470}, {719.1f, 169.9f}, nullptr},
    {"brush", 535, std::nullopt, {494.84f, 409.71f}, "brushBlink"},
    {"wiper", 640, eng::Vec2{390, 430}, {258.09f, 408.71f}, "wiperBlink"},
    {"paintBrush", 750, std::nullopt, {723.51f, 175.65f}, "paintBlink"},
};

std::string numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

GamePlayScenePool::GamePlayScenePool() : JobScene(kLayout) {}

void GamePlayScenePool::buildLevel() {
  if (eng::Node* girl = node("girl")) girl_ = SceneLoading::runStill(girl, "Girl2.csb");
  eng::Node* bin = node("dummy");
  lookUpLitter(litter_, "go");
  eng::Node* shows = node("itemDrop");
  tools_[Tire].node = node("tire");
  // The ball is two nodes: this one lies at rest, pulses and takes the touch, while ball2 in
  // tools_ is the one carried. touchStarted and sendHome swap which of them is visible.
  ballAtRest_ = node("ball1");
  tools_[Ball].node = node("ball2");
  place_ = node("dummy1");
  tools_[PaintBrush].node = node("paintBrush");
  film_.node = node("waterWipe");
  tools_[Wiper].node = node("wiper");
  tools_[Brush].node = node("brush");
  waterLayer_ = node("waterLayer");
  if (waterLayer_) water_ = SceneLoading::runStill(waterLayer_, "Level4Water.csb");
  for (int i = 0; i < kDirt; ++i) {
    dirt_[i].node = node(numbered("dust", i + 1));
    dirt_[i].dust = particles(numbered("dustPart", i + 1));
    if (dirt_[i].dust) dirt_[i].dust->stopSystem();
  }
  for (int i = 0; i < kPaint; ++i) paint_[i].node = node(numbered("paint", i + 1));
  // The hints, looked up here with everything else so that a file without them never opens.
  for (int i = 0; i < kDirt; ++i) dirt_[i].hint = node(numbered("hand", i + 1));
  for (int i = 0; i < kPaint; ++i) paint_[i].hint = node(numbered("handd", i + 1));

  bin_ = {.pieces = litter_,
          .zone = bin,
          .shows = shows,
          .pictures = "Level4",
          .settle = 1.5,
          .dropAnimation = "itemGo",
          .heldZ = 1,
          .hand = kLitterHand,
          .whenAllIn = [this] {
            // The ring is armed nowhere else, so the rest of the level hangs on this callback.
            mainLoop("tireBlink");
            tools_[Tire].ready = true;
          }};
}

// The bin is sent for 2.3 seconds after the start (0.3 + 2.0) and the litter is armed 1.5 seconds
// later, at 3.8.
eng::Ref<eng::Action> GamePlayScenePool::openingSequence() {
  return steps({wait(0.3), call([this] { playEffect("sounds/start-garden-cleaning.mp3", false); }), wait(2.0),
                call([this] {
                  mainPlay("binCome");
                  playEffect("sounds/bin.mp3", false);
                }),
                wait(1.5), call([this] { readyLitter(bin_); })});
}

// ---- touch start ------------------------------------------------------------------------------

void GamePlayScenePool::touchStarted(eng::Vec2 p, const eng::Touch&) {
  // Litter has first claim on a touch. The tests below need no else between them: one step's ready
  // flag is cleared before the next one's is set, so at most one of them can pass.
  if (pickUpLitter(bin_, p)) return;

  if (tools_[Tire].ready && contains(tools_[Tire].node, p)) grab(Tire);

  if (tools_[Ball].ready && contains(ballAtRest_, p)) {
    // The balls are swapped before grab, which then cancels a flight home still under way; its
    // last step would otherwise hide the ball in the player's hand.
    ballAtRest_->setVisible(false);
    ballAtRest_->stopAllActions();  // its pulse starts again when it is back at rest
    tools_[Ball].node->setVisible(true);
    grab(Ball);
  }

  if (waterReady_ && contains(waterLayer_, p)) {
    playEffect("sounds/selection.mp3", false);
    // Cleared at once, as the sequence takes seconds and a second tap would start it again.
    // Counted from the tap, the water starts at 0.3, the cue comes at 4.5, the brush enters at 4.8
    // and can be picked up at 7.3.
    waterReady_ = false;
    hideHand();
    waterLayer_->runAction(steps({wait(0.3), call([this] { water_->play("waterGo", false); }), wait(4.2),
                                  call([this] { completionCue(bigBurst(), false); }), wait(0.3), call([this] {
                                    expressionCue();
                                    mainPlay("brushIn");
                                  }),
                                  wait(2.5), call([this] {
                                    mainLoop("brushBlink");
                                    tools_[Brush].ready = true;
                                  })}));
  }

  if (tools_[Brush].ready && contains(tools_[Brush].node, p)) {
    grab(Brush);
    showUndoneHints(dirt_);
  }
  if (tools_[Wiper].ready && contains(tools_[Wiper].node, p)) grab(Wiper);
  if (tools_[PaintBrush].ready && contains(tools_[PaintBrush].node, p)) {
    grab(PaintBrush);
    showUndoneHints(paint_);
  }
}

// Sets dragging, which is what the move and release handlers test. ready stays true, so a tool let
// go too early can be picked up again.
void GamePlayScenePool::grab(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  playEffect("sounds/selection.mp3", false);
  cancelRelease(tools_[tool].node);  // on its way home: it stays under the finger
  if (data.holdFrame >= 0) mainHold(data.holdFrame);
  tools_[tool].dragging = true;
  if (data.hand) showHand(*data.hand);
}

// Every pick-up shakes the hints anew, as they are shown.
void GamePlayScenePool::showUndoneHints(std::span<RubTarget> targets) {
  for (RubTarget& target : targets) {
    // A patch rubbed down far enough gets no hint: one at opacity 51 is still pointed out, one at
    // 50 is not.
    if (target.node->opacity() <= 50) continue;
    shakeHint(target.hint);
    target.hint->setVisible(true);
  }
}

// ---- touch move -------------------------------------------------------------------------------

void GamePlayScenePool::touchMoved(eng::Vec2 p, const eng::Touch&) {
  moveLitter(bin_, p);
  moveToDrop(Tire, p);
  moveToDrop(Ball, p);
  rubWithBrush(p);
  rubWithWiper(p);
  rubWithPaintBrush(p);
}

void GamePlayScenePool::moveToDrop(Tool tool, eng::Vec2 p) {
  HeldTool& held = tools_[tool];
  if (!held.dragging) return;
  held.node->setPosition(p);
  // The drop counts as soon as the tool overlaps its place, with the finger still down.
  if (!overlaps(held.node, place_)) return;
  hideHand();
  // With dragging off, the next move cannot start the landing twice and the release does not send
  // the tool home. With ready off, it cannot be picked up again.
  held.ready = held.dragging = false;
  const bool tire = tool == Tire;
  // Shared by ring and ball: the move plays at 0.3 seconds and the cue at 1.6. The ring then arms
  // the ball, and the ball arms the water, both at 2.1.
  auto landed = steps({wait(0.3), call([this, tire] {
                         mainPlay(tire ? "tireMove" : "ballMove");
                         playEffect("sounds/flower-join.mp3", false);
                       }),
                       wait(1.3), call([this] { completionCue(smallBurst(), true); })});
  if (tire) {
    held.node->runAction(steps({landed, call([this] { expressionCue(); }), wait(0.5), call([this] {
                                  pulse(ballAtRest_);
                                  tools_[Ball].ready = true;
                                })}));
  } else {
    held.node->runAction(steps({landed, wait(0.5), call([this] {
                                  expressionCue();
                                  showHand(kWaterHand);
                                  waterReady_ = true;
                                })}));
  }
}

void GamePlayScenePool::rubWithBrush(eng::Vec2 p) {
  HeldTool& brush = tools_[Brush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  if (!rubOver({brush.node, dirt_, kThresholdGroup, true, false, nullptr, kRubbing})) return;
  completionCue(bigBurst(), false);
  brush.ready = brush.dragging = false;
  eng::Node* held = brush.node;
  // The wiper's entrance starts 1.1 seconds after the last rub (0.4 + 0.2 + 0.5) and the wiper is
  // armed at 2.6.
  held->runAction(steps({moveTo(0.4, kOffRight), wait(0.2), call([held] { held->setVisible(false); }), wait(0.5),
                         call([this] {
                           mainPlay("wiperIn");
                           expressionCue();
                         }),
                         wait(1.5), call([this] {
                           mainPlay("wiperBlink");
                           tools_[Wiper].ready = true;
                         })}));
}

void GamePlayScenePool::rubWithWiper(eng::Vec2 p) {
  HeldTool& wiper = tools_[Wiper];
  if (!wiper.dragging) return;
  wiper.node->setPosition(p);
  // The film is a single target, wrapped in a span of length one because rubOver takes a list of
  // targets.
  if (!rubOver({wiper.node, std::span(&film_, 1), kThresholdSingle, false, true, nullptr, kRubbing})) return;
  // The clean film is already at opacity 0 with the counter back at 0, effects stopped.
  playEffect("sounds/completion.mp3", false);
  wiper.ready = wiper.dragging = false;
  eng::Node* held = wiper.node;
  // The burst waits until the wiper has slid away at 0.4 seconds; the paint brush enters at 1.9
  // and is armed at 3.4.
  held->runAction(steps({moveTo(0.4, kOffLeft), call([this, held] {
                           held->setVisible(false);
                           bigBurst()->resetSystem();
                         }),
                         wait(1.5), call([this] {
                           expressionCue();
                           mainPlay("paintIn");
                         }),
                         wait(1.5), call([this] {
                           mainLoop("paintBlink");
                           tools_[PaintBrush].ready = true;
                         })}));
}

void GamePlayScenePool::rubWithPaintBrush(eng::Vec2 p) {
  HeldTool& brush = tools_[PaintBrush];
  if (!brush.dragging) return;
  brush.node->setPosition(p);
  if (!rubOver({brush.node, paint_, kThresholdGroup, true, false, nullptr, kRubbing})) return;
  completionCue(bigBurst(), false);
  brush.ready = brush.dragging = false;
  eng::Node* held = brush.node;
  // The water animation comes 3.1 seconds after the paint is done and the level ends 5.0 seconds
  // after that, at 8.1.
  held->runAction(steps({moveTo(0.4, kOffRight), wait(0.2), call([held] { held->setVisible(false); }), wait(0.5),
                         call([this] { expressionCue(); }), wait(2.0), call([this] { water_->play("waterIn", false); }),
                         wait(5.0), call([this] { levelEnd(); })}));
}

// ---- touch end --------------------------------------------------------------------------------

void GamePlayScenePool::touchEnded() {
  releaseLitter(bin_);
  for (int tool = 0; tool < kTools; ++tool)
    if (tools_[tool].dragging) sendHome(static_cast<Tool>(tool));
}

// Brings back the idle state in two parts: hints or hand go at once, while the blink or the
// resting ball returns at 0.6 seconds, after a slide of 0.4 and a pause of 0.2. A new grab in
// between cancels the second part.
void GamePlayScenePool::sendHome(Tool tool) {
  const HeldToolData& data = kHeld[tool];
  HeldTool& held = tools_[tool];
  held.dragging = false;
  if (tool == Brush) {
    for (RubTarget& patch : dirt_) {
      patch.hint->setVisible(false);
      patch.dust->stopSystem();
    }
  } else if (tool == PaintBrush) {
    for (RubTarget& patch : paint_) patch.hint->setVisible(false);
  } else {
    hideHand();
  }
  eng::Ref<eng::Action> restore;
  // The ball has no blink to go back to, so its restore swaps the nodes and restarts the pulse
  // that the pick-up stopped.
  if (tool == Ball) {
    restore = call([this] {
      tools_[Ball].node->setVisible(false);
      ballAtRest_->setVisible(true);
      pulse(ballAtRest_);
    });
  } else {
    restore = call([this, blink = data.blink] { mainLoop(blink); });
  }
  runRelease(held.node, steps({moveTo(0.4, data.home), wait(0.2), restore}));
}
