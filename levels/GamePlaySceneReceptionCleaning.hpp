// Level 2, the reception desk: the receptionist works behind the desk while the tool panel
// brings the tools on stage. Eight things go into the bin, the spray wets a dusty spot, a cloth
// wipes three dust spots, a machine scrubs two marks, a brush rubs out a paint mark; then a box
// is opened, two pens go onto the first file, four keys onto the key board and four files onto
// the shelf, one at a time, and two guests come in and talk.
#pragma once

#include <array>

#include "levels/JobScene.hpp"

class GamePlaySceneReceptionCleaning : public JobScene {
 public:
  static eng::Ref<eng::Scene> createScene() { return createScreenScene<GamePlaySceneReceptionCleaning>(); }
  GamePlaySceneReceptionCleaning();
  ~GamePlaySceneReceptionCleaning() override = default;

  static constexpr int kItems = 8;
  static constexpr int kSlots = 5;
  static constexpr int kDustSpots = 3;
  static constexpr int kMarks = 2;
  static constexpr int kInRow = 4;  // keys, and files

  // The things the player holds and moves, besides the items, keys and files.
  enum Tool { Spray, Cloth, Machine, Brush, Pen1, Pen2, kTools };
  // The two groups that are put away one after another.
  enum RowKind { Keys, Files, kRows };

  // What the tests and the autoplay read.
  bool isReady(Tool tool) const { return tools_[tool].ready; }
  bool isItemReady(int index) const { return litter_[index].ready; }
  bool isSlotReady(int slot) const { return slots_[slot - 1].ready; }  // slots 1, 2, 4 and 5
  bool isBoxReady() const { return boxReady_; }
  bool isInRowReady(RowKind row, int index) const { return rows_[row].things[index].ready; }
  eng::Timeline* characterTimeline(int which) const { return characters_[which].get(); }  // 0 girl, 1 girl1, 2 boy

 protected:
  void buildLevel() override;
  eng::Ref<eng::Action> openingSequence() override;
  eng::Timeline* workingCharacter() const override { return characters_[0].get(); }
  void touchStarted(eng::Vec2 p, const eng::Touch& touch) override;
  void touchMoved(eng::Vec2 p, const eng::Touch& touch) override;
  void touchEnded() override;

 private:
  struct Movable {
    eng::Node* node = nullptr;
    eng::Vec2 home;
    bool ready = false, dragging = false;
  };
  // Keys onto the key board or files onto the shelf: one ready at a time, its blink showing
  // which.
  struct Row {
    std::array<Movable, kInRow> things;
    eng::Node* target = nullptr;
    int current = 0;
  };

  bool startRowDrag(RowKind kind, eng::Vec2 p);

  void rubWithCloth(eng::Vec2 p);
  void rubWithMachine(eng::Vec2 p);
  void rubWithBrush(eng::Vec2 p);
  void movePen(Tool pen, eng::Vec2 p);
  void moveInRow(RowKind kind, eng::Vec2 p);
  eng::Ref<eng::Action> afterRowDrop(RowKind kind, int index);
  void readyInRow(RowKind kind, int index);

  void sendInRowHome(RowKind kind);

  std::array<Litter, kItems> litter_;
  Bin bin_;
  std::array<PanelSlot, kSlots> slots_;
  std::array<HeldTool, kTools> tools_;
  std::array<RubTarget, kDustSpots> dust_;
  std::array<RubTarget, kMarks> marks_;
  RubTarget paint_;
  std::array<Row, kRows> rows_;
  std::array<eng::Ref<eng::Timeline>, 3> characters_;
  bool boxReady_ = false;
  eng::Node* dummy_ = nullptr;
  eng::Node* box_ = nullptr;
  eng::Node* openBox_ = nullptr;
  eng::Node* firstFile_ = nullptr;
  eng::ParticleSystem* dustPart_ = nullptr;
  eng::ParticleSystem* machineDust_ = nullptr;
};
