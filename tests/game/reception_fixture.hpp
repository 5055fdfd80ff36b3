// The reception desk opened from the level selection's second button, and its step chain.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "cleaning_job_fixture.hpp"
#include "levels/GamePlaySceneReceptionCleaning.hpp"

namespace testing_support {

class ReceptionTest : public CleaningJobTest<GamePlaySceneReceptionCleaning> {
 protected:
  using Desk = GamePlaySceneReceptionCleaning;
  using Tool = Desk::Tool;

  void SetUp() override;
  std::span<const Step> chain() const override;
  double gateAfterDrop() const override { return 1.5; }

  Desk* desk() { return level(); }
  eng::Timeline* main() { return desk()->mainTimeline(); }
  bool until(const std::function<bool()>& done, double seconds) {
    return stepUntilTrue(done, seconds);
  }

  // The step chain, each step played to the moment the next thing is ready (throwItem and
  // throwAllItems come with the fixture).
  void openBin() { play("open the bin"); }
  void bringSpray() { play("bring the spray"); }
  void sprayTheSpot() { play("spray the spot"); }
  void wipeDust() { play("wipe the dust"); }
  void scrubMarks();
  void rubOutPaint();
  void openBoxAndPens();
  // Every key (or file) of the row dragged where it goes, one at a time as each is ready.
  void putAway(Desk::RowKind kind);
  void playUpToTheBox() { playUpTo("open the box"); }
};

}  // namespace testing_support
