// The room level opened from the level selection's first button, and its step chain.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "levels/GamePlaySceneCleaning.hpp"
#include "job_fixture.hpp"

namespace testing_support {

class RoomTest : public JobTest {
 protected:
  using Tool = GamePlaySceneCleaning::Tool;

  void SetUp() override;

  GamePlaySceneCleaning* room() { return screen<GamePlaySceneCleaning>(); }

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
};

}  // namespace testing_support
