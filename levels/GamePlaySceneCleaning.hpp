// Level 1, the guest room: a tool panel slides in and its slots bring the tools on stage one
// after another. Eight things go into the bin, the spray wets a dirty spot, a cloth wipes five
// dust spots, a blue cloth polishes the mirror, a machine scrubs a stain, a brush takes two paint
// marks off the wall, and a picture is hung where its shadow shows.
#pragma once

#include <array>

#include "levels/JobScene.hpp"

class GamePlaySceneCleaning : public JobScene {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlaySceneCleaning>(); }
  GamePlaySceneCleaning();
  ~GamePlaySceneCleaning() override = default;

  static constexpr int kItems = 8;
  static constexpr int kSlots = 5;
  static constexpr int kDustSpots = 5;
  static constexpr int kPaintMarks = 2;

  // The things the player holds and moves, besides the items.
  enum Tool { Spray, Cloth, MirrorCloth, Machine, Brush, Picture, kTools };

  // What the tests and the autoplay read.
  bool isReady(Tool tool) const { return tools_[tool].ready; }
  bool isItemReady(int index) const { return litter_[index].ready; }
  bool isSlotReady(int slot) const { return slots_[slot - 1].ready; }  // slots 1, 2 and 5

 protected:
  void buildLevel() override;
  eng::Ref<eng::Action> openingSequence() override;
  void touchStarted(eng::Vec2 p, const eng::Touch& touch) override;
  void touchMoved(eng::Vec2 p, const eng::Touch& touch) override;
  void touchEnded() override;

 private:
  void rubWithCloth(eng::Vec2 p);
  void rubWithMirrorCloth(eng::Vec2 p);
  void rubWithMachine(eng::Vec2 p);
  void rubWithBrush(eng::Vec2 p);
  void movePicture(eng::Vec2 p);

  std::array<Litter, kItems> litter_;
  Bin bin_;
  std::array<PanelSlot, kSlots> slots_;
  std::array<HeldTool, kTools> tools_;
  std::array<RubTarget, kDustSpots> dust_;
  std::array<RubTarget, kPaintMarks> paint_;
  RubTarget mirror_, stain_;
  eng::Node* dummy_ = nullptr;
  eng::Node* shadow_ = nullptr;
  eng::ParticleSystem* dustPart_ = nullptr;
};
