// Plays a job as a child does: from the launch through the menu and the level selection to the
// job, then finger down, moves and up through the view, in virtual time. Every sound asked for,
// every stop of all effects ("stop") and every start of a reward burst ("burst MyExp6" /
// "burst MyExp8") is recorded in order in `heard`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "levels/JobScene.hpp"
#include "support/game_flow.hpp"

namespace testing_support {

class JobTest : public GameFlowTest {
 protected:
  void SetUp() override;
  // From the launch to the job behind the level selection's `button`, its fade over.
  template <class Job>
  void openJob(const char* button) {
    openFromSelection(button);
    ASSERT_TRUE(stepUntilScreen<Job>());
    heard.clear();
  }

  JobScene* job() { return screen<JobScene>(); }
  // A node of the level by path ("b3", "grid/btn2", "grid/btn3/item").
  eng::Node* part(const std::string& path);
  eng::Vec2 at(const std::string& path) { return centreOf(part(path)); }
  // The first node of that name on stage, in drawing order.
  eng::Node* onStage(const std::string& name);

  // One finger, in view points, through window pixels as a real touch goes.
  bool down(eng::Vec2 p);
  void move(eng::Vec2 p);
  void up();
  bool down(const std::string& path) { return down(at(path)); }
  // `count` moves that stay on the node's centre, a little to either side.
  void rubOn(const std::string& path, int count);
  // Down on `from`, one move onto `to`, up.
  void drag(const std::string& from, const std::string& to);

  // Steps frames until `done` holds; false after `seconds` of game time.
  bool stepUntilTrue(const std::function<bool()>& done, double seconds);
  void stepSeconds(double seconds) { stepUntil(director().time() + seconds); }
  // Entries of `heard` equal to `what`, from index `from` on.
  int heardCount(const std::string& what, std::size_t from = 0) const;
  bool heardExpression(std::size_t from) const;

  std::vector<std::string> heard;

 private:
  void openFromSelection(const char* button);
  void noteBursts();
  bool big_ = false, small_ = false;
};

}  // namespace testing_support
