// Level 4, the pool: ten pieces of litter into the bin in any order, the swim ring and the ball
// to their place, a tap that sets the water going, then a brush over three dirt patches, a
// wiper over the film on the water and a paint brush over two patches, and the water comes back.
// A girl at the pool side goes through her day the whole time.
#pragma once

#include <array>

#include "levels/JobScene.hpp"

class GamePlayScenePool : public JobScene {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlayScenePool>(); }
  GamePlayScenePool();
  ~GamePlayScenePool() override = default;

  static constexpr int kLitter = 10;
  static constexpr int kDirt = 3;
  static constexpr int kPaint = 2;

  // What the player holds and moves, besides the litter.
  enum Tool { Tire, Ball, Brush, Wiper, PaintBrush, kTools };

  // What the tests and the autoplay read.
  bool isReady(Tool tool) const { return tools_[tool].ready; }
  bool isLitterReady(int index) const { return litter_[index].ready; }
  bool isWaterReady() const { return waterReady_; }
  eng::Timeline* waterTimeline() const { return water_.get(); }
  eng::Timeline* girlTimeline() const { return girl_.get(); }

 protected:
  void buildLevel() override;
  eng::Ref<eng::Action> openingSequence() override;
  eng::Timeline* workingCharacter() const override { return girl_.get(); }
  void touchStarted(eng::Vec2 p, const eng::Touch& touch) override;
  void touchMoved(eng::Vec2 p, const eng::Touch& touch) override;
  void touchEnded() override;

 private:
  struct HeldTool {
    eng::Node* node = nullptr;
    bool ready = false, dragging = false;
  };

  void grab(Tool tool);
  void showUndoneHints(std::span<RubTarget> targets);
  void moveToDrop(Tool tool, eng::Vec2 p);
  void rubWithBrush(eng::Vec2 p);
  void rubWithWiper(eng::Vec2 p);
  void rubWithPaintBrush(eng::Vec2 p);
  void sendHome(Tool tool);

  std::array<Litter, kLitter> litter_;
  Bin bin_;
  std::array<HeldTool, kTools> tools_;
  std::array<RubTarget, kDirt> dirt_;
  std::array<RubTarget, kPaint> paint_;
  RubTarget film_;
  bool waterReady_ = false;
  eng::Node* ballAtRest_ = nullptr;
  eng::Node* place_ = nullptr;  // where the ring and the ball go
  eng::Node* waterLayer_ = nullptr;
  eng::Ref<eng::Timeline> girl_, water_;
};
