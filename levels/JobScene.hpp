// The frame every job is built on: the level's scene file and main timeline, the home, next and
// sound buttons, the tutorial hand, the reward bursts and the other particle systems, the touch
// gate, and the patterns the jobs repeat (pulses, drags, rubs, cues, the tool panel, the level
// end). A job adds its own nodes, positions and step chain through the hooks at the bottom; its
// scene file and where its buttons lead are its row of the jobs table (levels/Jobs.hpp).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ScreenFactory.hpp"
#include "core/loadAd.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/timeline/timeline.hpp"
#include "levels/SceneNodes.hpp"

struct Job;

class JobScene : public loadAd {
 public:
  // What differs between the jobs in the parts the frame owns.
  struct Layout {
    // The job's row in the jobs table (levels/Jobs.hpp): its scene file, and where its next and
    // home buttons lead.
    int level;
    eng::Vec2 home, next, sound;
    eng::Vec2 handAtStart;
    // The pool's toothbrush bubbles take the place of the shower, the flash and the
    // screen-change system.
    bool toothBrushBubbles = false;
    // Asks for an interstitial before anything else when the job enters the stage.
    bool interstitialOnEntry = false;
  };

  // One target of a rub step, with the hint hand that points at it (if any).
  struct RubTarget {
    eng::Node* node = nullptr;
    eng::Node* hint = nullptr;
    // Its own dust, kept going while it is rubbed and stopped when it is clean; may be null.
    eng::ParticleSystem* dust = nullptr;
    bool done = false;
  };
  struct RubStep {
    eng::Node* tool;
    std::span<RubTarget> targets;
    int threshold;  // a target whose opacity is below this is done
    bool group;     // a group completes when every target is done; a single target at once
    bool hidesTutorialHand;
    eng::ParticleSystem* dust;  // restarted while rubbing; may be null
    const char* sound;          // every 20th counted rub
  };

  // Things the player drags into the bin, in any order, one at a time.
  struct Litter {
    eng::Node* node = nullptr;
    eng::Vec2 home;
    bool ready = false, dragging = false;
  };
  struct Bin {
    std::span<Litter> pieces;
    eng::Node* zone = nullptr;        // where a piece drops
    eng::Node* shows = nullptr;       // the sprite in the bin that takes the dropped piece's picture
    const char* pictures = nullptr;   // their folder: piece N shows "<folder>/N.png"
    double settle = 0;                // the touch gate stays closed this long after a drop
    const char* dropAnimation = "itemDrop";
    int heldZ = -1;                   // a piece's drawing order once picked up; -1 leaves it
    eng::Vec2 hand;                   // where the tutorial hand points while a piece is held
    std::function<void()> whenAllIn;  // after the last piece's cue
    int current = 0;
  };

  // The tool panel (levels 1 and 2) and the tools the player holds.
  struct HeldTool;
  // A slot of the panel ("grid/btn<N>", its icon "item"). Ready and tapped, it brings the bin, or
  // brings its tool on stage with the tool's entry animation; or its tool is taken straight out
  // of it, whenever the tool is ready.
  struct PanelSlot {
    eng::Node* node = nullptr;
    eng::Node* icon = nullptr;
    bool ready = false;
    Bin* bin = nullptr;
    HeldTool* tool = nullptr;
    const char* entry = nullptr;  // the tool's entry animation; none: the tool is held out of it
    bool entryOnLayer = false;    // the entry runs on the layer rather than on the tool
    bool burst = false;           // the small burst goes off as the slot is tapped

    void brings(Bin& what) { bin = &what; }
    void brings(HeldTool& what, const char* entryAnimation, bool onLayer, bool withBurst);
    void holds(HeldTool& what);
  };
  // How a held tool is picked up and let go.
  struct HoldRules {
    // The tutorial hand while it is held; none: the hint hands point instead.
    std::optional<eng::Vec2> hand = std::nullopt;
    int holdFrame = -1;           // the main timeline's pose while it is held; -1 leaves it
    eng::Vec2 home{};             // where a release sends it, in 0.4 s
    const char* blink = nullptr;  // its idle cue when that is a main-timeline loop; else it pulses
    bool iconBackLate = false;    // out of a slot: its icon comes back after the wait, not at home
  };
  struct HeldTool {
    HoldRules rules;
    eng::Node* node = nullptr;
    // Held out of this slot: it shows in the icon's place, and the slot's pulse is its idle cue.
    PanelSlot* slot = nullptr;
    std::span<RubTarget> hints;           // their hint hands show over the undone ones while held
    eng::ParticleSystem* dust = nullptr;  // stopped when it is let go; may be null
    bool ready = false, dragging = false;
  };

  explicit JobScene(const Layout& layout);
  ~JobScene() override = default;

  bool init() override;
  void onEnter() override;
  void onEnterTransitionDidFinish() override;

  bool onTouchBegan(eng::Touch& touch);
  void onTouchMoved(eng::Touch& touch);
  void onTouchEnded(eng::Touch& touch);
  void onTouchCancelled(eng::Touch& touch) { onTouchEnded(touch); }

  // What the player sees and the tests read.
  eng::Node* root() const { return root_; }
  eng::Timeline* mainTimeline() const { return main_; }
  eng::Sprite* tutorialHand() const { return hand_; }
  eng::Sprite* homeButton() const { return home_; }
  eng::Sprite* nextButton() const { return next_; }
  eng::ParticleSystem* openingSparkle() const { return sparkle_; }
  eng::ParticleSystem* bigBurst() const { return exp6_; }
  eng::ParticleSystem* smallBurst() const { return exp8_; }
  int rubCounter() const { return rubCounter_; }
  const char* sceneFile() const;
  // Every node the build looked up, as paths under the root ("grid/btn1/item"), in order.
  const std::vector<std::string>& neededNodes() const { return nodes_.needed(); }

 protected:
  // Step 10 of the build: look up the level's nodes and set them up.
  virtual void buildLevel() = 0;
  // The sequence the level opens with, run on the scene layer once the fade is over.
  virtual eng::Ref<eng::Action> openingSequence() = 0;
  // A character that goes through its day at the desk from the opening on, for ever (write,
  // breathe, talk); none by default.
  virtual eng::Timeline* workingCharacter() const { return nullptr; }
  // The level's own touch tests, after the gate, home and next; `p` is in the layer's
  // coordinates, `touch.location` in view points. The touch is kept.
  virtual void touchStarted(eng::Vec2 p, const eng::Touch& touch) = 0;
  virtual void touchMoved(eng::Vec2 p, const eng::Touch& touch) = 0;
  virtual void touchEnded() = 0;

  // A named child of the root (or of `parent`), looked up in `buildLevel`. A missing one is
  // logged once with the scene file and keeps the job from opening, so the step code never
  // meets a null node. Under a missing parent nothing more is reported.
  eng::Node* node(const std::string& name);
  eng::Node* node(eng::Node* parent, const std::string& name);
  // The same for a particle system of the scene file (a node of another kind counts as missing).
  eng::ParticleSystem* particles(const std::string& name);
  // Hit tests: `p` against a child of the root; a view point against a node anywhere.
  static bool contains(eng::Node* node, eng::Vec2 p);
  static bool containsTouch(eng::Node* node, const eng::Touch& touch);
  static bool overlaps(eng::Node* a, eng::Node* b);

  void mainPlay(const char* animation);
  void mainLoop(const char* animation);
  void mainHold(int frame);

  void pulse(eng::Node* node) { scaleUpDown(node, 0.3f, 1.1f, 1.0f); }
  void shakeHint(eng::Node* node) { shakeNode(node, 2.f, -5.f, 0.2f); }
  void showHand(eng::Vec2 at);
  void hideHand();

  // The reward burst from its start and the completion sound.
  void completionCue(eng::ParticleSystem* burst, bool stopEffects);
  // One of the character's six exclamations, at random.
  void expressionCue();
  // The last step's last act: applause, the next button pulses, the host may show an ad.
  void levelEnd();

  // One move of a held tool over the step's targets; true when this move completed the step.
  bool rubOver(const RubStep& step);
  // Counts a step that is not a rub (the drops into the bin share the counter).
  int countOne() { return ++rubCounter_; }

  // The bin step. Every piece pulses and becomes ready; touch start picks up the first ready
  // piece under `p` (true when one was: the level's other tests are skipped); a move carries the
  // held piece, and over the drop zone it goes in: the gate closes, the bin shows it, and after
  // `settle` seconds the gate opens with a cue (the big burst and `whenAllIn` after the last
  // piece, the small one and an exclamation before); a release sends it home over 0.4 s, and it
  // pulses again 0.4 s later.
  void readyLitter(Bin& bin);
  // The bin's panel slot tapped (levels 1 and 2): the big burst, "binIn", and 2.2 s later the
  // pieces ready.
  void bringBin(eng::Node* slot, Bin& bin);
  bool pickUpLitter(Bin& bin, eng::Vec2 p);
  // A panel slot tapped that brings a tool in: the selection sound (and the small burst when
  // asked), the slot's pulse stopped, and on `runner` 0.2 s later the tool's entry animation
  // with its sound, then 1.5 s later `whenReady`.
  void bringFromSlot(eng::Node* slot, eng::Node* runner, const char* entry, bool burst,
                     std::function<void()> whenReady);
  void moveLitter(Bin& bin, eng::Vec2 p);
  void releaseLitter(Bin& bin);

  // Build-time lookups: the panel "grid" with its slots "btn1"... and their icons "item"; the
  // pieces of litter, named `prefix` followed by 1, 2, ..., each at home where the file puts it.
  void lookUpPanel(std::span<PanelSlot> slots);
  void lookUpLitter(std::span<Litter> pieces, const char* prefix);
  // The opening of a job with a panel: 2.0 s on, the panel slides in ("gridIn") with the intro
  // sound, and 2.4 s later `first` pulses and is ready.
  eng::Ref<eng::Action> panelOpening(PanelSlot& first);
  // The tool panel's touch tests, slot by slot, each followed by the test of the tool it brings
  // or holds; true when a piece of litter was picked up (the level's other tests are skipped).
  bool touchPanel(std::span<PanelSlot> slots, eng::Vec2 p, const eng::Touch& touch);
  // A ready tool under the finger (or its slot, for one held out of a slot) is picked up: the
  // selection sound, the slot's pulse stopped and the tool shown in the icon's place, the hint
  // hands over the undone targets, its own pulse stopped, the tutorial hand, the held pose.
  // True when it was.
  bool grabIfTouched(HeldTool& tool, eng::Vec2 p, const eng::Touch& touch);
  // A slot that brings something pulses and is ready.
  void readySlot(PanelSlot& slot) {
    pulse(slot.node);
    slot.ready = true;
  }
  // Its idle cue (the slot's pulse, its blink or its own pulse), and it is ready.
  void readyTool(HeldTool& tool);
  // A tool held out of a slot shown in the icon's place, or the icon back in the slot.
  static void swapSlotIcon(HeldTool& tool, bool toolShown);
  // The panel's spray, while held, follows the finger; over `spot` it sprays (8 s of
  // "sounds/spray.mp3"), the small burst and an exclamation follow, and `next` is ready.
  void moveSpray(HeldTool& spray, eng::Node* spot, eng::Vec2 p, HeldTool& next);
  // Every tool still held goes home, in the order given: the tutorial hand and its hints hidden,
  // its dust stopped; 0.4 s home, and 0.2 s later its idle cue again. It stays ready.
  void releaseTools(std::span<HeldTool> tools);

  // A release's trip home and its idle cue, run on `runner` under `key`: catching the thing
  // again cancels them, so it stays under the finger.
  static void runRelease(eng::Node* runner, eng::Ref<eng::Action> back, int key = 0);
  static void cancelRelease(eng::Node* runner, int key = 0);

  // Sequence building blocks for the step chains.
  static eng::Ref<eng::Action> wait(double seconds);
  static eng::Ref<eng::Action> call(std::function<void()> fn);
  static eng::Ref<eng::Action> moveTo(double seconds, eng::Vec2 to);
  static eng::Ref<eng::Action> steps(std::initializer_list<eng::Ref<eng::Action>> parts);

 private:
  void leaveFor(SceneFactory next);

  Layout layout_;
  eng::Ref<eng::Node> rootRef_;
  eng::Node* root_ = nullptr;
  eng::Ref<eng::Timeline> main_;
  eng::Ref<eng::Sprite> hand_, home_, next_;
  eng::Ref<eng::ParticleSystem> sparkle_, exp6_, exp8_, changeScreen_;
  eng::Ref<eng::ParticleSystem> shampoo_[2], spaShower_, shower_, flash_, bubbles_;
  int rubCounter_ = 0;
  const Job* job_;
  SceneNodes nodes_;
};
