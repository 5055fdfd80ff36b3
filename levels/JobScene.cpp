/*
 * Builds a level's stage and drives it until the player leaves. `init` loads the scene tree and
 * lets the level look up its nodes; `onEnter` puts that tree and the shared sprites and systems on
 * the layer; the opening starts once the transition is over. A touch passes the gate, then home,
 * then next, and only then reaches the level's hooks, which call back into the rub and bin methods
 * here. Those methods share `rubCounter_`, and their delayed steps run as action sequences that
 * hold references into the level, so the bins and nodes must outlive them.
 */
#include "levels/JobScene.hpp"

#include "levels/JobCues.hpp"

#include <algorithm>

#include "core/HostBridge.hpp"
#include "core/SceneLoading.hpp"
#include "engine/action/basic_actions.hpp"
#include "engine/action/composite_actions.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/platform/engine.hpp"
#include "levels/Jobs.hpp"

namespace {

constexpr int kDrawOnTop = 6;  // particle systems above the level's art
// Base of the tags given to release sequences; the key is added to it, so piece index 2 runs under
// this value plus 2 and can be cancelled alone.
constexpr int kReleaseTag = 0x7e1ea5e;

// The system is stopped as soon as it is added, so nothing shows until a cue calls `resetSystem`.
eng::Ref<eng::ParticleSystem> stoppedSystem(eng::Node* parent, const char* file, eng::Vec2 at) {
  auto system = eng::ParticleSystem::create(file);
  system->setPosition(at);
  parent->addChild(system, kDrawOnTop);
  system->stopSystem();
  return system;
}

}  // namespace

// Members initialise in the order the class declares them, so `job_` has to stay declared before
// `nodes_`, which reads it here. A level without a row leaves `job_` null; `init` then refuses to
// open.
JobScene::JobScene(const Layout& layout)
    : layout_(layout), job_(jobs::atLevel(layout.level)), nodes_(job_ ? job_->sceneFile : "") {}

const char* JobScene::sceneFile() const { return job_ ? job_->sceneFile : ""; }

bool JobScene::init() {
  if (!loadAd::init()) return false;
  eng::Engine& engine = eng::Engine::current();
  // Only the running level's pictures stay in memory.
  engine.textures().removeAllTextures();
  SceneLoading::ignoreAccelerometer(this);

  SceneLoading::listenToTouches(this);

  SceneLoading::addBannerBand(this);
  setSceneScale(this);

  // Held only by these references until `onEnter` adds the sparkle and the shampoo to the layer.
  sparkle_ = eng::ParticleSystem::create("particles/new/ExStar1.plist");
  shampoo_[0] = eng::ParticleSystem::create("particles/particlesNew/spa_shampoo.plist");
  shampoo_[1] = eng::ParticleSystem::create("particles/particlesNew/spa_shampoo.plist");
  spaShower_ = eng::ParticleSystem::create("particles/particlesNew/spa_shower.plist");
  if (layout_.toothBrushBubbles) {
    bubbles_ = eng::ParticleSystem::create("particles/toothBrushBubble.plist");
  } else {
    shower_ = eng::ParticleSystem::create("particles/shower.plist");
    flash_ = stoppedSystem(this, "particles/flash.plist", {641.86f, 193.53f});
  }

  rubCounter_ = 0;
  if (!job_) {
    eng::log("job: level %d is not in the jobs table; the job does not open", layout_.level);
    return false;
  }
  // The tree is not on the layer yet: `rootRef_` keeps it alive until `onEnter` adds it, and
  // `root_` is a plain pointer to the same node.
  rootRef_ = engine.scenes().loadTree(job_->sceneFile);
  root_ = rootRef_.get();
  if (!root_) {
    eng::log("job: \"%s\" could not be loaded; the job does not open", job_->sceneFile);
    return false;
  }
  main_ = SceneLoading::runStill(root_, job_->sceneFile);
  // Must come before `buildLevel`, whose lookups are collected in `nodes_`; `complete()` then
  // decides whether the job opens.
  nodes_.reset(root_);
  buildLevel();
  return nodes_.complete();
}

void JobScene::onEnter() {
  if (layout_.interstitialOnEntry) loadInterAd(this, nullptr);
  addChild(rootRef_, 1);

  hand_ = eng::Sprite::create("hand.png");
  hand_->setPosition(layout_.handAtStart);
  addChild(hand_, 1);
  hand_->setVisible(false);
  shakeHint(hand_);

  home_ = eng::Sprite::create("home.png");
  home_->setName("home");
  home_->setPosition(layout_.home);
  addChild(home_, 1);
  next_ = eng::Sprite::create("next.png");
  next_->setName("next");
  next_->setPosition(layout_.next);
  addChild(next_, 1);
  addSoundButton(layout_.sound, this);

  const eng::Vec2 centre{480, 320};
  sparkle_->setPosition(centre);
  addChild(sparkle_, kDrawOnTop);

  exp6_ = stoppedSystem(this, "particles/MyExp6.plist", centre);
  exp8_ = stoppedSystem(this, "particles/MyExp8.plist", centre);
  if (!layout_.toothBrushBubbles) changeScreen_ = stoppedSystem(this, "particles/changeScreen.plist", centre);

  const eng::Vec2 shampooAt[2] = {{496.76f, 383.57f}, {503.32f, 564.3f}};
  for (int i = 0; i < 2; ++i) {
    shampoo_[i]->setPosition(shampooAt[i]);
    addChild(shampoo_[i], kDrawOnTop);
    shampoo_[i]->stopSystem();
  }
  // The base class enters last, after the frame's own children have been added.
  loadAd::onEnter();
}

void JobScene::onEnterTransitionDidFinish() {
  // The opening replaces the layer's own behaviour here.
  if (auto opening = openingSequence()) runAction(opening);
  // One round lasts 14.6 s: write at 0.5, Breathing at 7.1, talk at 10.1, then 4.5 s of rest. The
  // sequence keeps a bare pointer, so the level must hold the timeline for as long as the layer
  // runs actions.
  if (eng::Timeline* character = workingCharacter()) {
    auto play = [character](const char* animation) { return call([character, animation] { character->play(animation, false); }); };
    runAction(eng::RepeatForever::create(steps({wait(0.5), play("write"), wait(6.6), play("Breathing"), wait(3.0),
                                                play("talk"), wait(4.5)})));
  }
}

// The gate is tested only here, at touch start. Returning false leaves the touch unclaimed, so a
// tap on home or next never reaches the level as a drag.
bool JobScene::onTouchBegan(eng::Touch& touch) {
  if (!isSceneTouchEnable()) return false;
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  if (home_ && contains(home_, p)) {
    const SceneFactory home = jobs::homeOf(layout_.level);
    if (!home) eng::log("job: no screen is wired in for the home button; the player stays");
    leaveFor(home);
    return false;
  }
  if (next_ && contains(next_, p)) {
    leaveFor(jobs::nextAfter(layout_.level));
    return false;
  }
  touchStarted(p, touch);
  return true;
}

// Moves arrive even while the gate is closed, so a step that ends in mid-drag has to clear its own
// dragging flag.
void JobScene::onTouchMoved(eng::Touch& touch) { touchMoved(convertToNodeSpace(touch.location), touch); }

void JobScene::onTouchEnded(eng::Touch&) { touchEnded(); }

void JobScene::leaveFor(SceneFactory next) {
  if (next) {
    leaveJob(*this, next, true);
  } else {
    // Nowhere to go (a next job not there yet): the button answers, and the player stays.
    playEffect("sounds/selection.mp3", false);
  }
}

eng::Node* JobScene::node(const std::string& name) { return nodes_.find(root_, name); }

eng::Node* JobScene::node(eng::Node* parent, const std::string& name) { return nodes_.find(parent, name); }

eng::ParticleSystem* JobScene::particles(const std::string& name) { return nodes_.particles(root_, name); }

// The box is in the coordinates of the node's parent, so `p` must be in them too; for deeper nodes
// use `containsTouch`. A null node is never hit.
bool JobScene::contains(eng::Node* node, eng::Vec2 p) { return node && node->boundingBox().containsPoint(p); }

bool JobScene::containsTouch(eng::Node* node, const eng::Touch& touch) { return SceneLoading::hits(node, touch.location); }

bool JobScene::overlaps(eng::Node* a, eng::Node* b) {
  return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

void JobScene::mainPlay(const char* animation) {
  if (main_) main_->play(animation, false);
}

void JobScene::mainLoop(const char* animation) {
  if (main_) main_->play(animation, true);
}

void JobScene::mainHold(int frame) {
  if (main_) main_->gotoFrameAndPause(frame);
}

void JobScene::showHand(eng::Vec2 at) {
  hand_->setPosition(at);
  hand_->setVisible(true);
}

// Tolerates a hand not created yet, as it is made in `onEnter`; `showHand` needs it to exist.
void JobScene::hideHand() {
  if (hand_) hand_->setVisible(false);
}

void JobScene::completionCue(eng::ParticleSystem* burst, bool stopEffects) {
  // Has to precede the completion sound, which it would otherwise cut off.
  if (stopEffects) stopAllEffect();
  burst->resetSystem();
  playEffect("sounds/completion.mp3", false);
}

void JobScene::expressionCue() { playExpressionCue(*this); }

void JobScene::levelEnd() {
  playEffect("sounds/congratulation2.mp3", false);
  pulse(next_);
  HostBridge::sendMessage("callChartBoostInterAd");
}

// Each move over a target takes 2 off its opacity, and the move that finds it below the threshold
// finishes it. From 255 with threshold 100, 78 moves bring it to 99 and the 79th completes it. The
// threshold must be at least 1, or no opacity is ever below it. Crossing a finished target can
// return true again, so the caller must stop rubbing once the step is complete.
bool JobScene::rubOver(const RubStep& step) {
  bool touched = false;
  bool completed = false;
  for (RubTarget& target : step.targets) {
    if (!overlaps(step.tool, target.node)) continue;
    touched = true;
    // Touching one target hides the hints of the whole step, not just its own.
    for (const RubTarget& each : step.targets)
      if (each.hint) each.hint->setVisible(false);
    if (step.hidesTutorialHand) hideHand();

    // Counts once per target touched, so a tool lying over two targets advances it by 2 in one
    // move.
    if (++rubCounter_ % 20 == 0) playEffect(step.sound, false);
    if (step.dust && !step.dust->isActive()) step.dust->resetSystem();
    if (target.dust && !target.dust->isActive()) target.dust->resetSystem();

    // A target already done (opacity 0) comes here again on every later crossing.
    if (target.node->opacity() < step.threshold) {
      stopAllEffect();
      target.node->setOpacity(0);
      // Back to zero for the next step: the bin compares this same counter with its number of
      // pieces.
      rubCounter_ = 0;
      target.done = true;
      if (target.dust) target.dust->stopSystem();
      if (step.group) {
        if (target.hint) target.hint->setVisible(false);
      } else {
        completed = true;
      }
    } else {
      // Clamped before the cast: an opacity of 1 would give -1 and wrap round to 255, fully
      // visible again.
      target.node->setOpacity(static_cast<std::uint8_t>(std::max(0, target.node->opacity() - 2)));
    }
  }
  // Without `touched`, a finished group would report completion on every move, even away from its
  // targets.
  if (step.group && touched)
    completed = std::all_of(step.targets.begin(), step.targets.end(), [](const RubTarget& t) { return t.done; });
  return completed;
}

void JobScene::readyLitter(Bin& bin) {
  for (Litter& piece : bin.pieces) {
    pulse(piece.node);
    piece.ready = true;
  }
}

// `bin` is captured by reference and used 2.2 s later, so it must be a lasting object and not a
// local one.
void JobScene::bringBin(eng::Node* slot, Bin& bin) {
  playEffect("sounds/selection.mp3", false);
  exp6_->resetSystem();
  slot->stopAllActions();
  runAction(steps({wait(0.2), call([this] { mainPlay("binIn"); }), wait(2.0), call([this, &bin] {
                     playEffect("sounds/bin.mp3", false);
                     readyLitter(bin);
                   })}));
}

// The sequence belongs to `runner`: stopping that node's actions before the end also drops
// `whenReady`. `entry` is kept as a bare pointer, so it should be a string literal.
void JobScene::bringFromSlot(eng::Node* slot, eng::Node* runner, const char* entry, bool burst,
                             std::function<void()> whenReady) {
  playEffect("sounds/selection.mp3", false);
  if (burst) exp8_->resetSystem();
  slot->stopAllActions();
  runner->runAction(steps({wait(0.2), call([this, entry] {
                             mainPlay(entry);
                             playEffect("sounds/cleaning-floor.mp3", false);
                           }),
                           wait(1.5), call(std::move(whenReady))}));
}

// Where pieces overlap, the one with the lower index wins, whatever the drawing order.
// `bin.current` tells the move and the release which piece is held.
bool JobScene::pickUpLitter(Bin& bin, eng::Vec2 p) {
  for (std::size_t i = 0; i < bin.pieces.size(); ++i) {
    Litter& piece = bin.pieces[i];
    if (!piece.ready || !contains(piece.node, p)) continue;
    playEffect("sounds/selection.mp3", false);
    // Ends the pulse and any trip home, both of which run on the piece. The delayed pulse runs on
    // the layer, so it needs its own cancel below.
    piece.node->stopAllActions();
    cancelRelease(this, static_cast<int>(i));  // a pending pulse from an earlier release
    if (bin.heldZ >= 0) piece.node->setLocalZOrder(bin.heldZ);
    showHand(bin.hand);
    bin.current = static_cast<int>(i);
    piece.dragging = true;
    return true;
  }
  return false;
}

void JobScene::moveLitter(Bin& bin, eng::Vec2 p) {
  Litter& piece = bin.pieces[bin.current];
  if (!piece.ready || !piece.dragging) return;
  piece.node->setPosition(p);
  sparkle_->stopSystem();
  if (!overlaps(piece.node, bin.zone)) return;
  // Closed until the settle time is over, so no other piece can be picked up and counted before
  // this drop's total is checked.
  disableSceneTouch();
  hideHand();
  countOne();
  // The finger is still down: with both flags cleared, later moves cannot count the drop twice and
  // the release does not send the piece home.
  piece.dragging = piece.ready = false;
  eng::Node* dropped = piece.node;
  const std::string picture = std::string(bin.pictures) + "/" + std::to_string(bin.current + 1) + ".png";
  const int total = static_cast<int>(bin.pieces.size());
  // The piece carries this sequence itself, so it is hidden rather than removed.
  dropped->runAction(steps({call([this, &bin, dropped, picture] {
                              if (auto* shows = dynamic_cast<eng::Sprite*>(bin.shows)) shows->setPicture(picture);
                              dropped->setVisible(false);
                              mainPlay(bin.dropAnimation);
                              playEffect("sounds/flower-join.mp3", false);
                            }),
                            wait(bin.settle), call([this, &bin, total] {
                              enableSceneTouch();
                              // Relies on the counter being zero before the first drop: with eight
                              // pieces the eighth drop gives 8, but a leftover 3 would send the
                              // bin away after the fifth. After the last piece, `whenAllIn` runs 2
                              // s after the cue, with the gate already open.
                              if (rubCounter() == total) {
                                runAction(steps({call([this] { completionCue(exp6_, false); }), wait(1.0),
                                                 call([this] { mainPlay("binOut"); }), wait(1.0),
                                                 call([&bin] { bin.whenAllIn(); })}));
                              } else {
                                completionCue(exp8_, false);
                                expressionCue();
                              }
                            })}));
}

// Does nothing after a drop, which has cleared `dragging`. On a real release `ready` stays true,
// so the piece can be caught again on its way home.
void JobScene::releaseLitter(Bin& bin) {
  Litter& piece = bin.pieces[bin.current];
  if (!piece.dragging) return;
  hideHand();
  piece.dragging = false;
  piece.node->runAction(moveTo(0.4, piece.home));
  eng::Node* released = piece.node;
  // Waits out the 0.4 s trip so the pulse starts at home; the key is the piece's index, the one
  // `pickUpLitter` cancels by.
  runRelease(this, steps({wait(0.4), call([this, released] { pulse(released); })}), bin.current);
}

void JobScene::runRelease(eng::Node* runner, eng::Ref<eng::Action> back, int key) {
  back->setTag(kReleaseTag + key);
  runner->runAction(back);
}

// Must get the same runner and key as the release: a tag is looked up only among that node's
// actions.
void JobScene::cancelRelease(eng::Node* runner, int key) { runner->stopActionByTag(kReleaseTag + key); }

eng::Ref<eng::Action> JobScene::wait(double seconds) { return eng::Wait::create(seconds); }

eng::Ref<eng::Action> JobScene::call(std::function<void()> fn) { return eng::Call::create(std::move(fn)); }

eng::Ref<eng::Action> JobScene::moveTo(double seconds, eng::Vec2 to) { return eng::MoveTo::create(seconds, to); }

eng::Ref<eng::Action> JobScene::steps(std::initializer_list<eng::Ref<eng::Action>> parts) {
  return eng::Sequence::create(parts);
}
