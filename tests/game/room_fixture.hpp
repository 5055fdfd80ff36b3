// The room level opened from the level selection's first button, and its step chain.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cleaning_job_fixture.hpp"
#include "levels/GamePlaySceneCleaning.hpp"

namespace testing_support {

class RoomTest : public CleaningJobTest<GamePlaySceneCleaning> {
 protected:
  using Tool = GamePlaySceneCleaning::Tool;

  void SetUp() override;
  std::span<const Step> chain() const override;
  double gateAfterDrop() const override { return 2.0; }

  GamePlaySceneCleaning* room() { return level(); }

  // The step chain, each step played to the moment the next thing is ready (throwItem and
  // throwAllItems come with the fixture).
  void openBin() { play("open the bin"); }
  void bringSpray() { play("bring the spray"); }
  void sprayTheSpot() { play("spray the spot"); }
  void wipeDust() { play("wipe the dust"); }
  void polishMirror() { play("polish the mirror"); }
  void bringMachine() { play("bring the machine"); }
  void scrubStain() { play("scrub the stain"); }
  void scrubPaint() { play("scrub the paint"); }
  void hangPicture() { play("hang the picture"); }
  // Everything up to (not including) the step named.
  void playUpToCloth() { playUpTo("wipe the dust"); }
  void playUpToPicture() { playUpTo("hang the picture"); }
};

}  // namespace testing_support
