// Plays the room level as a child does: from the launch through the menu and the level
// selection to the room, then finger down, moves and up through the view, in virtual time.
// Every sound asked for, every stop of all effects ("stop") and every start of a reward burst
// ("burst MyExp6" / "burst MyExp8") is recorded in order in `heard`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "levels/GamePlaySceneCleaning.hpp"
#include "support/game_flow.hpp"

namespace testing_support {

class RoomTest : public GameFlowTest {
 protected:
  using Tool = GamePlaySceneCleaning::Tool;

  void SetUp() override;

  GamePlaySceneCleaning* room() { return screen<GamePlaySceneCleaning>(); }
  // A node of the level by path ("b3", "grid/btn2", "grid/btn3/item").
  eng::Node* part(const std::string& path);
  eng::Vec2 at(const std::string& path) { return centreOf(part(path)); }

  // One finger, in view points, through window pixels as a real touch goes.
  bool down(eng::Vec2 p);
  void move(eng::Vec2 p);
  void up();
  bool down(const std::string& path) { return down(at(path)); }
  // `count` moves that stay on the node's centre, a little to either side.
  void rubOn(const std::string& path, int count);

  // Steps frames until `done` holds; false after `seconds` of game time.
  bool stepUntilTrue(const std::function<bool()>& done, double seconds);
  void stepSeconds(double seconds) { stepUntil(director().time() + seconds); }
  // Entries of `heard` equal to `what`, from index `from` on.
  int heardCount(const std::string& what, std::size_t from = 0) const;
  bool heardExpression(std::size_t from) const;

  // The step chain, each step played to the moment the next thing is ready.
  void openBin();
  void throwItem(int number);  // 1 to 8
  void throwAllItems();
  void bringSpray();
  void sprayTheSpot();
  void wipeDust();
  void polishMirror();
  void bringMachine();
  void scrubStain();
  void scrubPaint();
  void hangPicture();
  // Everything up to (not including) the step named.
  void playUpToCloth();
  void playUpToPicture();

  std::vector<std::string> heard;

 private:
  void noteBursts();
  bool big_ = false, small_ = false;
};

}  // namespace testing_support
