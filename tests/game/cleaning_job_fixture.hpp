// The two cleaning jobs, the guest room and the reception desk, are played the same way: a slot
// of the panel tapped, the bin's eight pieces of litter dropped into it, the spray dragged onto
// one dust spot, a cloth rubbed over the spots. Each job's step chain is a table of rows (what
// the finger does, what must be ready before and after) that one player plays.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsKeys.hpp"
#include "job_fixture.hpp"

namespace testing_support {

template <class Job>
struct ChainStep {
  const char* what;
  // Waited for before the touch (none: the step before readied it).
  std::function<bool(Job&)> readyBefore;
  double before;
  // The finger: down on `press` and up; with `onto`, moved onto that node on the way; with
  // `rubs`, rubbing each of `rubbed` that many times before it lifts. The litter step instead
  // drops every piece into the bin, one at a time.
  const char* press;
  const char* onto = nullptr;
  std::vector<std::string> rubbed = {};
  int rubs = 0;
  bool litter = false;
  // What the step readies, and the game time that may take.
  std::function<bool(Job&)> readyAfter = nullptr;
  double after = 0;
};

template <class JobScreen>
class CleaningJobTest : public JobTest {
 protected:
  using Job = JobScreen;
  using Step = ChainStep<Job>;

  Job* level() { return screen<Job>(); }

  // The job's chain and how long a drop keeps the touch gate closed.
  virtual std::span<const Step> chain() const = 0;
  virtual double gateAfterDrop() const = 0;

  // The step named `what` (a failure when the chain has none).
  const Step& step(std::string_view what) {
    for (const Step& s : chain())
      if (what == s.what) return s;
    ADD_FAILURE() << "no step \"" << what << "\" in the chain";
    return chain().front();
  }
  // The step named `what`, played to the moment the next thing is ready.
  void play(std::string_view what) { playStep(step(what)); }
  // Every step before the one named `what`.
  void playUpTo(std::string_view what) {
    for (const Step& s : chain()) {
      if (what == s.what) return;
      ASSERT_NO_FATAL_FAILURE(playStep(s));
    }
    FAIL() << "no step \"" << what << "\" in the chain";
  }

  // Item `number` (1 to 8) dragged into the bin: it goes, the gate closes, and opens again.
  void throwItem(int number) {
    const std::string item = "b" + std::to_string(number);
    ASSERT_TRUE(down(item)) << item;
    move(at("dummy"));
    up();
    stepFrames(1);
    ASSERT_FALSE(part(item)->isVisible()) << item << " went into the bin";
    ASSERT_FALSE(keys::read(keys::touchState)) << "every drop closes the touch gate";
    ASSERT_TRUE(stepUntilTrue([] { return keys::read(keys::touchState); }, gateAfterDrop() + 0.1))
        << "the gate opens again " << gateAfterDrop() << " s after the drop";
  }
  void throwAllItems() {
    for (int i = 1; i <= Job::kItems; ++i) ASSERT_NO_FATAL_FAILURE(throwItem(i));
  }

 private:
  void playStep(const Step& s) {
    SCOPED_TRACE(s.what);
    if (s.readyBefore) {
      ASSERT_TRUE(stepUntilTrue([&] { return s.readyBefore(*level()); }, s.before))
          << "ready for it";
    }
    if (s.litter) {
      ASSERT_NO_FATAL_FAILURE(throwAllItems());
    } else {
      ASSERT_TRUE(down(s.press)) << s.press;
      if (s.onto) move(at(s.onto));
      for (const std::string& target : s.rubbed) rubOn(target, s.rubs);
      up();
    }
    if (s.readyAfter) {
      ASSERT_TRUE(stepUntilTrue([&] { return s.readyAfter(*level()); }, s.after))
          << "what it readies";
    }
  }
};

}  // namespace testing_support
