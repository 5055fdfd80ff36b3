// Level 3, the pizza: tomato and onion onto the base, the oven door opened, the base into the
// oven, baking on and off, the pizza into the serving bowl, the jug poured, two glasses, and a
// slice each for a boy and a girl, who eat and talk. Twelve items in a row, each a drag or a tap,
// exactly one ready at a time.
#pragma once

#include <array>

#include "levels/JobScene.hpp"

class GamePlaySceneBaking : public JobScene {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlaySceneBaking>(); }
  GamePlaySceneBaking();
  ~GamePlaySceneBaking() override = default;

  // The items in step order.
  enum Item { Tomato, Onion, Door, Base, On, Off, Pizza, Jug, Glass1, Glass2, Slice1, Slice2, kItems };

  // What the tests and the autoplay read.
  bool isReady(Item item) const { return items_[item].ready; }
  bool isDragging(Item item) const { return items_[item].dragging; }
  eng::Timeline* backgroundTimeline() const { return background_.get(); }
  eng::Timeline* girlTimeline() const { return girl_.get(); }
  eng::Timeline* boyTimeline() const { return boy_.get(); }

 protected:
  void buildLevel() override;
  eng::Ref<eng::Action> openingSequence() override;
  void touchStarted(eng::Vec2 p, const eng::Touch& touch) override;
  void touchMoved(eng::Vec2 p, const eng::Touch& touch) override;
  void touchEnded() override;

 private:
  struct ItemState {
    eng::Node* node = nullptr;
    eng::Node* target = nullptr;  // drag items: where it drops
    bool ready = false, dragging = false;
  };

  void ready(Item item);
  void pickUp(Item item);
  void tapped(Item item);
  void sendHome(Item item);
  // The sequence that follows a drop or a tap, run on the item.
  eng::Ref<eng::Action> stepAfter(Item item);
  // A drop's common opening: its animation and sound, then the completion and expression cues.
  eng::Ref<eng::Action> landed(const char* animation);
  void cue() { completionCue(smallBurst(), true); }

  std::array<ItemState, kItems> items_;
  std::array<eng::Node*, 2> bowlFronts_{};
  eng::Ref<eng::Timeline> background_, girl_, boy_;
};
